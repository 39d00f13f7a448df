// JavaScript the SDL audio code reaches from its inline JS (the audio context's
// resume on the first gesture, callbacks into C) and that the linker would
// otherwise leave out; pulled in through fc_web_keep (DEFAULT_LIBRARY_FUNCS_TO_INCLUDE).
mergeInto(LibraryManager.library, {
  fc_web_keep__deps: ['$autoResumeAudioContext', '$dynCall'],
  fc_web_keep: function () {},
});
