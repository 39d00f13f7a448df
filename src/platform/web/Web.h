#pragma once
// The browser side of the engine (web build only): the page owns the frame
// loop, the data folder lives in IndexedDB, links open in a new tab. The
// desktop backend draws and reads input in the browser as well (SDL + WebGL2).
#include <functional>
#include <string>
#include <string_view>

#include "platform/Packs.h"

namespace eng {
class World;
}

namespace eng::web {

/// Runs `frame` once per animation frame of the page until it returns false,
/// then calls `done`. Never returns to the caller (the page keeps the program).
[[noreturn]] void runMainLoop(std::function<bool()> frame, std::function<void()> done);

/// Called when the page is hidden or left (pagehide, visibility "hidden"),
/// before the page may be frozen or closed: the place to write the profile.
void onPageHidden(std::function<void()> fn);

/// The world the tests' probe (fc_web_probe) reads.
void setProbedWorld(World* world);

/// Writes the files of the data folder (/data) changed since the last call to
/// IndexedDB: one transaction, issued and committed before this returns (it
/// completes asynchronously, and survives the page closing right after).
void persistData();

/// Opens `url` in a new browser tab.
void openUrl(const std::string& url);

/// The browser's idea of whether it is online.
bool online();

/// The package that holds scene `scene`'s files ("" when the base package does).
std::string packOfScene(std::string_view scene);

/// The package that brings file `path` ("" when it is not one still to come).
std::string packOfFile(const std::string& path);

/// Where package `pack` stands (src/platform/web/pre.js keeps them); with
/// `fetch`, one not yet asked for starts downloading. An unknown package and
/// "" read ready.
packs::Status packStatus(const std::string& pack, bool fetch);

/// Downloads a failed package again.
void packRetry(const std::string& pack);

/// Facts of the device the page runs on, for the log.
struct DeviceFacts {
  double pixelRatio = 1;  ///< device pixels per CSS pixel
  bool touch = false;     ///< a touch screen is present
  int cssWidth = 0, cssHeight = 0;  ///< the page's inner size [CSS px]
};
DeviceFacts deviceFacts();

}  // namespace eng::web
