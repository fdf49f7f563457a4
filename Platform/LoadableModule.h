#pragma once

#include <mutex>

namespace platform {

// One of the program's own shared modules, opened when first needed instead of at start: a
// library that only some copies, windows or actions need (with everything it links) costs every
// launch its loading and relocation otherwise. Modules sit in lib/tovan beside the program's
// folder (see moduleFolder()). Thread-safe: the first caller on any thread opens it, the others wait for that.
class LoadableModule {
public:
    explicit LoadableModule(const char* fileName);
    LoadableModule(const LoadableModule&) = delete;
    LoadableModule& operator=(const LoadableModule&) = delete;

    // The module's function of that name and type; nullptr (with a warning in the log) when the
    // module or the function is missing, so a feature built on it can do without. Callers keep
    // what it returns.
    template <typename Function>
    Function* function(const char* name)
    {
        return reinterpret_cast<Function*>(symbol(name));
    }

    // Opens the module now, on the calling thread, so that its first use does not.
    void preload();

private:
    void* symbol(const char* name);

    const char* fileName_;
    std::once_flag opened_;
    void* handle_ = nullptr;
};

} // namespace platform
