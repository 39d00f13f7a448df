// The headless game run by node: the host's environment reaches getenv (the
// game reads FC_ASSETS, FC_BUILT_ASSETS and its other FC_ variables there).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () { Object.assign(ENV, process.env); });
