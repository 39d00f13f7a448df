#pragma once
// Sound output through SDL2_mixer: mirrors the engine's audio channels (the
// effect pool and the music channel) onto mixer channels of the same numbers.
// Without a sound device the game runs silent after one log line.
namespace eng::desk {

/// Opens the device and connects it to the audio model; false when silent.
bool openSound();
/// Disconnects and closes the device (harmless when it never opened).
void closeSound();

}  // namespace eng::desk
