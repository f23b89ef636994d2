// The compiled-in permission set that decides every host operation a page calls: the allow-list
// of full operation names with their grants, the services' global scopes (FileScope,
// LinkOpenerScope), checkOperation, serviceScopeFor, the rejection texts, and the compiled form
// of the link-opening scope. Built once by buildApplicationContext, then only read, so any number
// of threads may read it at the same time without a lock.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dayloom/context/glob_pattern.hpp"

namespace dayloom::context {

// Whether the calling page is one of the program's own pages (served from the host's own
// origin) or any other page.
enum class PageOrigin { Own, Remote };

// One permission for one operation. Every grant of this program is for the program's own pages
// only; a remote page matches no grant. A grant matches when one of its web-view patterns matches
// the calling web view's label or one of its window patterns the calling window's label.
struct PermissionGrant {
    std::vector<GlobPattern> windowPatterns;
    std::vector<GlobPattern> webViewPatterns;
};

// The file service's global scope: `path` patterns it admits and those it refuses. "$DOWNLOAD"
// and "$DOCUMENT" stand for the user's folders; "**" admits every path.
struct FileScope {
    std::vector<std::string> allowPaths;
    std::vector<std::string> denyPaths;
};

// The link-opening service's global scope: glob patterns over a link's whole text.
struct LinkOpenerScope {
    std::vector<std::string> allowUrls;
    std::vector<std::string> denyUrls;
};

using AccessScope = std::variant<FileScope, LinkOpenerScope>;

using GrantMap = std::map<std::string, std::vector<PermissionGrant>, std::less<>>;

struct PermissionSet {
    GrantMap allowed;  // full operation name → grants, in name order
    GrantMap denied;   // refused outright whatever `allowed` says; empty here
    std::map<std::string, AccessScope, std::less<>> serviceScopes;  // service name → scope
};

// A call that the set lets through to its service, with the grants that matched. The views point
// into the set, which outlives every call.
struct AllowedCall {
    std::string_view service;
    std::string_view operation;
    std::vector<const PermissionGrant*> grants;
};

enum class Rejection { NotAllowed, NotFound };

struct RejectedCall {
    Rejection reason;
    std::string message;  // names the operation as sent
};

using CallDecision = std::variant<AllowedCall, RejectedCall>;

// Decides one call: a name without the service prefix is not found (the program has no
// operations of its own); a denied or unlisted name, or one whose grants match neither the
// calling page nor its window or web view, is not allowed.
CallDecision checkOperation(const PermissionSet& set, std::string_view operationName,
                            std::string_view windowLabel, std::string_view webViewLabel,
                            PageOrigin origin);

// The global scope of a service ("fileService", "openerService"), or nullptr when it has none.
const AccessScope* serviceScopeFor(const PermissionSet& set, std::string_view service);

// The texts of the channel's rejections after the set has let a call through: no registered
// service of that name, or a service without that operation.
std::string serviceNotFoundText(std::string_view service);
std::string operationNotFoundText(std::string_view operationName);

// The link-opening scope compiled for matching, as the link-opening service keeps it.
struct LinkMatcher {
    std::vector<GlobPattern> allow;
    std::vector<GlobPattern> deny;
};

std::variant<LinkMatcher, ParseError> compileLinkOpenerScope(const LinkOpenerScope& scope);

// Whether a link may be opened: its whole text matches an allowed pattern and no denied one.
bool linkAdmitted(const LinkMatcher& matcher, std::string_view url);

// "Not allowed to open url " + url: the link-opening service's rejection of a link.
std::string linkRefusedText(std::string_view url);

}  // namespace dayloom::context
