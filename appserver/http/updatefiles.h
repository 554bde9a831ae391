#pragma once

#include "listener.h"

#include <string>
#include <string_view>

namespace Http {

// The client's update package and its detached signature (varsel-b2b.deb and
// varsel-b2b.deb.sig), served from a folder the administrator fills. Only plain file
// names are served: no folders, no hidden files.
class UpdateFiles final
{
public:
    explicit UpdateFiles(std::string folder);

    // Answers /exe/NAME; false when NAME is not a name this serves (the caller says 404).
    bool serve(std::string_view name, Response &response) const;

    static bool isServedName(std::string_view name);

private:
    std::string m_folder;
};

inline constexpr std::size_t kUpdateFileMaxSize = 512 * 1024 * 1024;

} // namespace Http
