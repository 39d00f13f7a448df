// The headless game run by node: the host's environment reaches getenv (the
// game reads FC_ASSETS, FC_BUILT_ASSETS and its other FC_ variables there).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () { Object.assign(ENV, process.env); });

// V8 starts every wasm function in its baseline code and recompiles a function
// optimised once it has run about 1.8 MB of code. Most of the game's functions
// run briefly (boot, a scene's load, the first frames of each kind of fight),
// and a headless run lasts seconds: optimising them cost more than it saved
// (the campaign to city 3 took 1.5-2.3 s of CPU at the default, 1.2-1.5 s at
// 50 MB). Set before the module compiles, below; a budget given to node itself
// (node --wasm-tiering-budget=N) is kept.
if (!process.execArgv.some((a) => a.startsWith('--wasm-tiering-budget'))) {
  require('v8').setFlagsFromString('--wasm-tiering-budget=50000000');
}
