#pragma once
// The UI toolkit on the desktop: its draw list through the canvas each frame,
// and real font metrics for its text layout.
namespace eng::desk {

class DesktopBackend;

/// Installs the UI drawer and the SDL_ttf glyph metrics on a started backend.
void installUiPass(DesktopBackend& backend);
/// Restores the toolkit's approximate metrics (the canvas is going away).
void removeUiPass();

}  // namespace eng::desk
