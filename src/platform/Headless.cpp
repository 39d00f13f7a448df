/*
 * Supplies a backend that touches no device: opening and polling report success, while drawing and
 * waiting return at once, so polling alone does not end a main loop.
 */
#include "platform/Backend.h"

namespace eng {
namespace {
class HeadlessBackend final : public Backend {
 public:
  bool init(const BackendConfig&, World&) override { return true; }
  bool pollEvents() override { return true; }
  void render(World&) override {}
  void waitForNextFrame(double) override {}
  bool screenshot(const std::string&) override { return false; }
  bool headless() const override { return true; }
};
}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace eng
