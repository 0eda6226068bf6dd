#pragma once

#include <functional>
#include <string>

#include "platform/runtime/publics.h"
#include "settings/close_tables.h"

namespace mp {

// Start-up steps 1 to 9 and the orderly shut-down, shared by the operator
// program and mixplant-cli. Lives for the whole run: its destructor is the
// shut-down (tables closed, process-wide values released).
class Startup {
public:
    // `iniPath` empty means ".\MAIN.INI" in the working directory.
    explicit Startup(std::string iniPath);
    ~Startup();
    Startup(const Startup&) = delete;
    Startup& operator=(const Startup&) = delete;

    const std::string& iniPath() const;
    bool iniWasCreated() const { return m_created; }

private:
    PublicsScope m_names;
    bool m_created = false;
};

// The help file the platform's help key opens (start-up names "Main.hlp").
const std::string& helpFile();

// The configuration file used when none is given: MAIN.INI in the working directory.
constexpr const char* kDefaultIniPath = ".\\MAIN.INI";

}  // namespace mp
