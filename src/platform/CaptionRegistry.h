// Finding a window by its caption, across processes.
//
// Each captioned window of ours binds an abstract Unix socket whose name
// carries the caption and the handle ("<namespace>.cap.<hex caption>.<handle>");
// the search reads the bound abstract names from /proc/net/unix. Asking the
// found window to restore itself goes through the window-message bus.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace platform {

class CaptionRegistry {
public:
    virtual ~CaptionRegistry() = default;
    // Records the caption of a window of ours (replacing its previous one).
    virtual void Register(int32_t hWnd, const std::string& caption) = 0;
    virtual void Unregister(int32_t hWnd) = 0;
    // The handle of a window of any process with exactly this caption, 0 when none.
    virtual int32_t FindWindow(const std::string& caption) = 0;

    static CaptionRegistry& Current();
    static void Install(std::shared_ptr<CaptionRegistry> registry);
};

class UnixCaptionRegistry : public CaptionRegistry {
public:
    ~UnixCaptionRegistry() override;
    void Register(int32_t hWnd, const std::string& caption) override;
    void Unregister(int32_t hWnd) override;
    int32_t FindWindow(const std::string& caption) override;

    // The socket name prefix a caption is registered under (exposed for tests).
    static std::string NamePrefix(const std::string& caption);

private:
    std::map<int32_t, int> sockets_;
};

class FakeCaptionRegistry : public CaptionRegistry {
public:
    void Register(int32_t hWnd, const std::string& caption) override { captions[hWnd] = caption; }
    void Unregister(int32_t hWnd) override { captions.erase(hWnd); }
    int32_t FindWindow(const std::string& caption) override {
        for (const auto& [h, c] : captions)
            if (c == caption) return h;
        return 0;
    }
    std::map<int32_t, std::string> captions;
};

}  // namespace platform
