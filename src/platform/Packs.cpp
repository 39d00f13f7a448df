/*
 * Maps a scene or file to its package and passes the request to the web loader in the browser
 * build; elsewhere a default Status already reads ready.
 */
#include "platform/Packs.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/Web.h"
#endif

namespace eng::packs {

#ifdef __EMSCRIPTEN__
Status forScene(std::string_view scene) { return web::packStatus(web::packOfScene(scene), true); }
// The path is looked up as spelled; nothing here makes it absolute or normalises it.
Status forFile(const std::filesystem::path& file) { return web::packStatus(web::packOfFile(file.string()), true); }
Status want(std::string_view pack) { return web::packStatus(std::string(pack), true); }
void retry(std::string_view pack) { web::packRetry(std::string(pack)); }
#else
// Every file ships with the program.
Status forScene(std::string_view) { return {}; }
Status forFile(const std::filesystem::path&) { return {}; }
Status want(std::string_view) { return {}; }
// No fetch exists here, so none can need restarting.
void retry(std::string_view) {}
#endif

}  // namespace eng::packs
