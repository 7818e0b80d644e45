// Runs inside the core's factory, before Emscripten's own code (--pre-js). The core's
// WebAssembly is inlined as a data: URL; with a fetch to hand, Emscripten reads it through the
// browser's network stack, which takes several times as long as decoding the text at once. With
// fetch hidden inside the factory it decodes it itself, as it does under Node; nothing else in
// the core fetches.
var fetch;
// A browser that decodes base64 itself (Uint8Array.fromBase64) has the bytes at once, where
// Emscripten's decoding goes through them one by one in script; their compiling then begins as
// the factory is called and goes on while the page is built.
if (typeof Uint8Array.fromBase64 === 'function') {
    Module['instantiateWasm'] = function (imports, receiveInstance) {
        var binary = Uint8Array.fromBase64(wasmBinaryFile.slice(dataURIPrefix.length));
        WebAssembly.instantiate(binary, imports).then(function (result) {
            receiveInstance(result.instance, result.module);
        }, readyPromiseReject);
        return {};
    };
}
