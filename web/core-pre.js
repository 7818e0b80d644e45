// Runs inside the core's factory, before Emscripten's own code (--pre-js). The core's
// WebAssembly is inlined as a data: URL; with a fetch to hand, Emscripten reads it through the
// browser's network stack, which takes several times as long as decoding the text at once. With
// fetch hidden inside the factory it decodes it itself, as it does under Node; nothing else in
// the core fetches.
var fetch;
// In the page the WebAssembly's base64 is the text of a data block of its own, which the
// browser reads without its script compiler going through it (build-page.mjs). A browser that
// decodes base64 itself (Uint8Array.fromBase64) has the bytes at once, where Emscripten's
// decoding goes through them one by one in script. The browser compiles them in the background
// while the page reads its storage, which takes it a few milliseconds the first time, and makes
// its window's parts, which go into the window once the core is ready (page.ts).
var inlinedWasm = typeof document === 'object' ? document.getElementById('kestrix-core-wasm') : null;
if (inlinedWasm !== null || typeof Uint8Array.fromBase64 === 'function') {
    Module['instantiateWasm'] = function (imports, receiveInstance) {
        var text = inlinedWasm !== null ? inlinedWasm.textContent
            : wasmBinaryFile.slice(dataURIPrefix.length);
        WebAssembly.instantiate(typeof Uint8Array.fromBase64 === 'function'
            ? Uint8Array.fromBase64(text) : intArrayFromBase64(text), imports)
            .then(function (made) {
                receiveInstance(made.instance, made.module);
            }, readyPromiseReject);
        return {};
    };
}
