// Runs inside the core's factory, before Emscripten's own code (--pre-js). The core's
// WebAssembly is inlined as a data: URL; with a fetch to hand, Emscripten reads it through the
// browser's network stack, which takes several times as long as decoding the text at once. With
// fetch hidden inside the factory it decodes it itself, as it does under Node; nothing else in
// the core fetches.
var fetch;
