#include "files/LaunchApplication.h"

#include "base/MacErrors.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace {

bool IsDesktopEntry(const std::string& application) {
    const std::string suffix = ".desktop";
    return application.size() > suffix.size() &&
           application.compare(application.size() - suffix.size(), suffix.size(), suffix) == 0;
}

GDesktopAppInfo* FindDesktopEntry(const std::string& application) {
    if (application.find('/') != std::string::npos) return g_desktop_app_info_new_from_filename(application.c_str());
    return g_desktop_app_info_new(application.c_str());
}

// Calls set(name, value) for each NAME=value pair; a pair without '=' is
// passed over.
template <typename Set> void ForEachVariable(const std::vector<std::string>& environment, Set set) {
    for (const std::string& pair : environment) {
        const size_t equals = pair.find('=');
        if (equals != std::string::npos) set(pair.substr(0, equals), pair.substr(equals + 1));
    }
}

// The pairs go to the program alone, never into this process.
void AddEnvironment(GAppLaunchContext* context, const std::vector<std::string>& environment) {
    ForEachVariable(environment, [context](const std::string& name, const std::string& value) {
        g_app_launch_context_setenv(context, name.c_str(), value.c_str());
    });
}

OSStatus LaunchDesktopEntry(const std::string& application, const std::vector<std::string>& documents,
                            const std::vector<std::string>& environment) {
    GDesktopAppInfo* info = FindDesktopEntry(application);
    if (!info) return kLSApplicationNotFoundErr;
    GList* files = nullptr;
    for (auto document = documents.rbegin(); document != documents.rend(); ++document)
        files = g_list_prepend(files, g_file_new_for_path(document->c_str()));
    GAppLaunchContext* context = g_app_launch_context_new();
    AddEnvironment(context, environment);
    GError* error = nullptr;
    gboolean launched = g_app_info_launch(G_APP_INFO(info), files, context, &error);
    if (error) g_error_free(error);
    g_object_unref(context);
    g_list_free_full(files, g_object_unref);
    g_object_unref(info);
    return launched ? noErr : kLSApplicationNotFoundErr;
}

OSStatus LaunchCommand(const std::string& application, const std::vector<std::string>& documents,
                       const std::vector<std::string>& environment) {
    gchar** words = nullptr;
    if (!g_shell_parse_argv(application.c_str(), nullptr, &words, nullptr)) return kLSApplicationNotFoundErr;
    GPtrArray* argv = g_ptr_array_new();
    for (gchar** word = words; *word; ++word)
        g_ptr_array_add(argv, *word);
    for (const std::string& document : documents)
        g_ptr_array_add(argv, const_cast<gchar*>(document.c_str()));
    g_ptr_array_add(argv, nullptr);
    gchar** envp = g_get_environ();
    ForEachVariable(environment, [&envp](const std::string& name, const std::string& value) {
        envp = g_environ_setenv(envp, name.c_str(), value.c_str(), TRUE);
    });
    // Without G_SPAWN_DO_NOT_REAP_CHILD the program is started through an
    // intermediate child, so it leaves no zombie behind.
    GError* error = nullptr;
    gboolean spawned = g_spawn_async(nullptr, reinterpret_cast<gchar**>(argv->pdata), envp,
                                     GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL), nullptr,
                                     nullptr, nullptr, &error);
    if (error) g_error_free(error);
    g_strfreev(envp);
    g_ptr_array_free(argv, TRUE);
    g_strfreev(words);
    return spawned ? noErr : kLSApplicationNotFoundErr;
}

} // namespace

OSStatus LSOpenApplicationWithDocuments(const std::string& application, const std::vector<std::string>& documents,
                                        const std::vector<std::string>& environment) {
    if (application.empty()) return paramErr;
    if (IsDesktopEntry(application)) return LaunchDesktopEntry(application, documents, environment);
    return LaunchCommand(application, documents, environment);
}
