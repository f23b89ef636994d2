#include "page_scripts.hpp"

#include <nlohmann/json.hpp>

#include "dayloom/context/operation_names.hpp"
#include "page_script_texts.hpp"

namespace dayloom::host {
namespace {

namespace op = context::operations;
namespace texts = page_script_texts;

// A JavaScript string literal of the text.
std::string jsString(std::string_view text) { return nlohmann::json(std::string(text)).dump(); }

// Puts the value, a JavaScript literal, in place of every quoted placeholder such as '@KEY@'.
// The placeholders are string literals themselves, so that the scripts stay plain JavaScript
// that the front end's linter reads.
void replaceAll(std::string& text, std::string_view placeholder, std::string_view value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

}  // namespace

std::string hostBridgeScript(const ChannelKey& key, std::string_view windowLabel) {
    std::string script(texts::hostBridge);
    replaceAll(script, "'@KEY@'", jsString(channelKeyHex(key)));
    replaceAll(script, "'@CHANNEL@'", jsString(kChannelName));
    replaceAll(script, "'@ENDPOINT@'", jsString(kCallEndpoint));
    replaceAll(script, "'@LABEL@'", jsString(windowLabel));
    replaceAll(script, "'@PIECE@'", jsString(std::to_string(kBodyPieceBytes)));
    return script;
}

std::string dialogPageScript() {
    std::string script(texts::dialog);
    replaceAll(script, "'@MESSAGE@'", jsString(op::hostMessageBox));
    replaceAll(script, "'@CONFIRM@'", jsString(op::hostConfirmBox));
    return script;
}

std::string linkOpenerPageScript() {
    std::string script(texts::linkOpener);
    replaceAll(script, "'@OPEN@'", jsString(op::openExternalLink));
    return script;
}

std::string dragRegionPageScript() {
    std::string script(texts::dragRegion);
    replaceAll(script, "'@TOGGLE@'", jsString(op::toggleWindowMaximized));
    replaceAll(script, "'@MOVE@'", jsString(op::beginWindowMove));
    return script;
}

}  // namespace dayloom::host
