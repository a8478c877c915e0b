// A process-wide service with a real implementation that tests can replace.
//
//   Interface& Interface::Current() { return CurrentService<Interface, Real>(); }
//   void Interface::Install(std::shared_ptr<Interface> s) { InstalledService<Interface>() = std::move(s); }
#pragma once

#include <memory>

namespace platform {

// The installed replacement of a service, empty for the real one.
template <typename Interface>
std::shared_ptr<Interface>& InstalledService() {
    static std::shared_ptr<Interface> installed;
    return installed;
}

// The service in force: the installed one, else the real one (made on first
// use and never destroyed, since windows may still use it while the program exits).
template <typename Interface, typename Real>
Interface& CurrentService() {
    static Real* real = new Real();
    auto& installed = InstalledService<Interface>();
    return installed ? *installed : *real;
}

// Installs a service for the lifetime of the guard (tests).
template <typename Interface>
class ScopedService {
public:
    explicit ScopedService(std::shared_ptr<Interface> service) { Interface::Install(std::move(service)); }
    ~ScopedService() { Interface::Install(nullptr); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;
};

}  // namespace platform
