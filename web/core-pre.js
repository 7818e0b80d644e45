// Runs inside the core's factory, before Emscripten's own code (--pre-js). The core's
// WebAssembly is inlined as a data: URL; with a fetch to hand, Emscripten reads it through the
// browser's network stack, which takes several times as long as decoding the text at once. With
// fetch hidden inside the factory it decodes it itself, as it does under Node; nothing else in
// the core fetches.
var fetch;
// In the page the WebAssembly's base64 is the text of a data block of its own, which the
// browser reads without its script compiler going through it (build-page.mjs). A browser that
// decodes base64 itself (Uint8Array.fromBase64) has the bytes at once, where Emscripten's
// decoding goes through them one by one in script. They are compiled there and then, which
// takes a millisecond or two as the browser compiles each function when it is first called:
// the core is ready as the page's script ends, with no frame drawn and no task run before the
// page can be built.
var inlinedWasm = typeof document === 'object' ? document.getElementById('kestrix-core-wasm') : null;
if (inlinedWasm !== null || typeof Uint8Array.fromBase64 === 'function') {
    Module['instantiateWasm'] = function (imports, receiveInstance) {
        var text = inlinedWasm !== null ? inlinedWasm.textContent
            : wasmBinaryFile.slice(dataURIPrefix.length);
        var compiled = new WebAssembly.Module(typeof Uint8Array.fromBase64 === 'function'
            ? Uint8Array.fromBase64(text) : intArrayFromBase64(text));
        receiveInstance(new WebAssembly.Instance(compiled, imports), compiled);
        return {};
    };
}
