// The game's debug-log entry point. It shows nothing; tools may watch what is composed.
#pragma once
#include <functional>
#include <sstream>
#include <string>

#include "platform/core/Object.h"

class MyDebug : public fw::Component {
public:
    static void Log(const std::string& obj);
    template <class T>
    static void Log(const T& obj) {
        std::ostringstream ss;
        ss << obj;
        Log(ss.str());
    }
    // For the headless driver and tests only: sees every text passed to Log.
    static inline std::function<void(const std::string&)> observer;
};
