// The dialog service: GTK's native file chooser and message boxes. Every dialog is shown
// without a nested loop; its answer goes back when the user has responded, and the window's
// event loop keeps running meanwhile.
#include <gtk/gtk.h>

#include <filesystem>

#include "dayloom/context/operation_names.hpp"
#include "dialog_start.hpp"
#include "services.hpp"

namespace dayloom::host {
namespace {

// One filter as the page names it: a label and bare extensions, each of which addFilters turns
// into a "*.ext" pattern.
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

// What the chooser reads from the call's `options` record; each field stays empty when the page
// leaves it out or sends it with the wrong type.
struct ChooserRequest {
    std::string title;
    std::string defaultPath;
    std::vector<FileFilter> filters;
};

// Never fails: a body that is not a JSON object, or that lacks an object `options`, gives an empty
// request, so the chooser opens untitled and unfiltered in the home folder. A filter that is not
// an object is skipped, and extensions that are not texts are dropped one by one, so
// {"name":"Text","extensions":["txt",3]} keeps only "txt".
ChooserRequest chooserRequest(const HostCall& call) {
    ChooserRequest request;
    const auto* args = std::get_if<nlohmann::json>(&call.body);
    if (args == nullptr || !args->is_object() || !args->contains("options")) return request;
    const nlohmann::json& options = (*args)["options"];
    if (!options.is_object()) return request;
    if (options.contains("title") && options["title"].is_string()) {
        request.title = options["title"].get<std::string>();
    }
    if (options.contains("defaultPath") && options["defaultPath"].is_string()) {
        request.defaultPath = options["defaultPath"].get<std::string>();
    }
    if (options.contains("filters") && options["filters"].is_array()) {
        for (const nlohmann::json& filter : options["filters"]) {
            if (!filter.is_object()) continue;
            FileFilter entry;
            if (filter.contains("name") && filter["name"].is_string()) {
                entry.name = filter["name"].get<std::string>();
            }
            if (filter.contains("extensions") && filter["extensions"].is_array()) {
                for (const nlohmann::json& extension : filter["extensions"]) {
                    if (extension.is_string())
                        entry.extensions.push_back(extension.get<std::string>());
                }
            }
            // A filter with no name or no extensions is still added.
            request.filters.push_back(std::move(entry));
        }
    }
    return request;
}

void addFilters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
    for (const FileFilter& filter : filters) {
        GtkFileFilter* gtkFilter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtkFilter, filter.name.c_str());
        for (const std::string& extension : filter.extensions) {
            gtk_file_filter_add_pattern(gtkFilter, ("*." + extension).c_str());
        }
        // The chooser takes the new filter's floating reference, so no unref follows.
        gtk_file_chooser_add_filter(chooser, gtkFilter);
    }
}

// A name typed without an extension gets the first filter's first one, as the save dialog's
// default extension.
std::string withDefaultExtension(const std::string& path, const std::vector<FileFilter>& filters) {
    // With no filters, or a first filter without extensions, the path is kept as typed.
    if (filters.empty() || filters.front().extensions.empty()) return path;
    const std::string name = std::filesystem::path(path).filename().string();
    // Searching from index 1 ignores a leading dot: with "txt" first, ".profile" becomes
    // ".profile.txt", while "notes.md" stays as it is.
    if (name.find('.', 1) != std::string::npos) return path;
    return path + "." + filters.front().extensions.front();
}

// gtk_dialog_run waits in its own loop until the user answers; only Yes counts as consent, so No
// or closing the box declines.
bool askToReplace(GtkWindow* parent, const std::string& path) {
    GtkWidget* question =
        gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                               "A file named \"%s\" already exists. Do you want to replace it?",
                               std::filesystem::path(path).filename().c_str());
    const int response = gtk_dialog_run(GTK_DIALOG(question));
    gtk_widget_destroy(question);
    return response == GTK_RESPONSE_YES;
}

// Everything the response handler needs after showChooser has returned; it is allocated there and
// deleted in onChooserResponse.
struct PendingChooser {
    Reply reply;
    std::vector<FileFilter> filters;
    bool saving = false;
    GtkWindow* parent = nullptr;
};

// The page gets the chosen path as text, or null on cancel, for a chooser that names no local
// file, or for a completed save name whose replacement the user declined. The reply goes out
// before the dialog is released.
void onChooserResponse(GtkNativeDialog* dialog, int response, gpointer data) {
    auto* pending = static_cast<PendingChooser*>(data);
    nlohmann::json answer = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        g_autofree char* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        if (chosen != nullptr) {
            std::string path = chosen;
            if (pending->saving) {
                // Typing "report" with "pdf" as the first extension gives "report.pdf"; if that
                // file exists, the user is asked, because the chooser's overwrite confirmation
                // only checked "report".
                const std::string completed = withDefaultExtension(path, pending->filters);
                // The chooser asked about the name as typed; a completed name that exists
                // still needs its own question.
                const bool declined = completed != path && std::filesystem::exists(completed) &&
                                      !askToReplace(pending->parent, completed);
                // A declined replacement leaves the path empty, which falls through to the null
                // answer.
                path = declined ? std::string() : completed;
            }
            if (!path.empty()) answer = path;
        }
    }
    pending->reply(succeed(std::move(answer)));
    delete pending;
    // Drops the reference that gtk_file_chooser_native_new gave; the dialog is not touched after
    // this.
    g_object_unref(dialog);
}

// The folder and, for saves, the suggested name both come from defaultPath through dialogStartFor;
// GTK's own overwrite confirmation covers the name as typed.
void showChooser(Host& host, const HostCall& call, Reply reply, bool saving) {
    const ChooserRequest request = chooserRequest(call);
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        request.title.c_str(), host.main.window,
        saving ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, FALSE);
    addFilters(chooser, request.filters);
    const DialogStart start = dialogStartFor(request.defaultPath, g_get_home_dir());
    gtk_file_chooser_set_current_folder(chooser, start.folder.c_str());
    if (saving) {
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        if (!start.name.empty()) gtk_file_chooser_set_current_name(chooser, start.name.c_str());
    }
    // The filters are copied so that the completion on response still has them after request is
    // gone; the parent window is kept for the replace question.
    auto* pending = new PendingChooser{std::move(reply), request.filters, saving, host.main.window};
    g_signal_connect(dialog, "response", G_CALLBACK(onChooserResponse), pending);
    // Showing returns at once; the answer goes back only through the response signal.
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// A text message is shown as it is, any other JSON value as its serialized text (42 shows as
// "42"), and a missing `message` as an empty box.
std::string messageOf(const HostCall& call) {
    const auto* args = std::get_if<nlohmann::json>(&call.body);
    if (args == nullptr || !args->is_object() || !args->contains("message")) return "";
    const nlohmann::json& message = (*args)["message"];
    return message.is_string() ? message.get<std::string>() : message.dump();
}

// An information box offers OK alone and a confirmation box OK and Cancel; the answer is true only
// for OK, so Cancel or closing the box answers false. The box has no modal flag and is destroyed
// in its response handler after the reply.
void showBox(Host& host, const HostCall& call, Reply reply, bool question) {
    GtkWidget* box = gtk_message_dialog_new(host.main.window, GTK_DIALOG_DESTROY_WITH_PARENT,
                                            question ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                            question ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                            messageOf(call).c_str());
    gtk_window_set_title(GTK_WINDOW(box), host.context.config.productName.c_str());
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    // The reply goes on the heap so that the capture-free handler, made a plain function pointer
    // by the unary +, can reach it; the handler deletes it.
    auto* pending = new Reply(std::move(reply));
    g_signal_connect(box, "response",
                     G_CALLBACK(+[](GtkDialog* dialog, int response, gpointer data) {
                         auto* reply = static_cast<Reply*>(data);
                         (*reply)(succeed(response == GTK_RESPONSE_OK));
                         delete reply;
                         gtk_widget_destroy(GTK_WIDGET(dialog));
                     }),
                     pending);
    gtk_widget_show(box);
}

}  // namespace

// Each operation captures the host by reference, so the host must outlive the service; the chooser
// and box operations reply later from GTK signals rather than before returning.
Service dialogServiceFor(Host& host) {
    Service service{std::string(context::services::dialog), {}};
    service.operations["chooseFileToOpen"] = [&host](const HostCall& call, Reply reply) {
        showChooser(host, call, std::move(reply), false);
    };
    service.operations["chooseFileToSave"] = [&host](const HostCall& call, Reply reply) {
        showChooser(host, call, std::move(reply), true);
    };
    service.operations["hostMessageBox"] = [&host](const HostCall& call, Reply reply) {
        showBox(host, call, std::move(reply), false);
    };
    service.operations["hostConfirmBox"] = [&host](const HostCall& call, Reply reply) {
        showBox(host, call, std::move(reply), true);
    };
    return service;
}

}  // namespace dayloom::host
