#include "updatefiles.h"

#include <boost/beast/http/field.hpp>

#include <fstream>
#include <iterator>

namespace http = boost::beast::http;

namespace Http {

UpdateFiles::UpdateFiles(std::string folder)
    : m_folder(std::move(folder))
{}

bool UpdateFiles::isServedName(std::string_view name)
{
    if (name.empty() || name.size() > 200 || name.front() == '.')
        return false;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '_' || c == '-' || c == '+';
        if (!plain)
            return false;
    }
    return true;
}

bool UpdateFiles::serve(std::string_view name, Response &response) const
{
    if (m_folder.empty() || !isServedName(name))
        return false;
    std::ifstream file(m_folder + '/' + std::string(name), std::ios::binary);
    if (!file)
        return false;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0 || std::size_t(size) > kUpdateFileMaxSize)
        return false;
    file.seekg(0);
    std::string bytes(std::size_t(size), '\0');
    if (!file.read(bytes.data(), size))
        return false;

    response.result(Status::ok);
    response.set(http::field::content_type,
                 name.ends_with(".deb") ? "application/vnd.debian.binary-package" : "application/octet-stream");
    response.set(http::field::cache_control, "no-store");
    response.body() = std::move(bytes);
    return true;
}

} // namespace Http
