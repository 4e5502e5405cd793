#include "support/MyDebug.h"

void MyDebug::Log(const std::string& obj) {
    // Discarded on purpose: release builds keep their logs quiet.
    if (observer) observer(obj);
}
