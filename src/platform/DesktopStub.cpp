// Until the desktop backend lands this build runs headless only.
#include "platform/Backend.h"

namespace eng {
std::unique_ptr<Backend> makeDesktopBackend() { return nullptr; }
}  // namespace eng
