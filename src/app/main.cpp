#include "platform/Log.h"
int main() { eng::log("APP", "placeholder"); return 0; }
