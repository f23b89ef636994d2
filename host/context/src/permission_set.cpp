/*
 * Decides host-operation calls against the permission set, and compiles and applies the
 * link-opening scope. checkOperation tests, in order, the prefix, the denied map, the allowed map
 * and the grants for own pages, then splits the stored name. Each rejection's text names the
 * operation as sent. The link matcher compiles the allow and deny lists once, and linkAdmitted
 * tests a link against both.
 */
#include "dayloom/context/permission_set.hpp"

#include "dayloom/context/operation_names.hpp"

namespace dayloom::context {
namespace {

RejectedCall notAllowed(std::string_view operationName) {
    return {Rejection::NotAllowed, std::string(operationName) + " not allowed"};
}

// An empty list matches nothing. A grant built with no web-view patterns, as buildPermissionSet
// makes them, can match only through its window patterns.
bool anyMatches(const std::vector<GlobPattern>& patterns, std::string_view label) {
    for (const GlobPattern& pattern : patterns)
        if (globMatches(pattern, label)) return true;
    return false;
}

}  // namespace

CallDecision checkOperation(const PermissionSet& set, std::string_view operationName,
                            std::string_view windowLabel, std::string_view webViewLabel,
                            PageOrigin origin) {
    // Names without the prefix would be the program's own operations, which are not subject to
    // the list; it defines none, so such a name does not exist.
    if (!operationName.starts_with(operationPrefix))
        return RejectedCall{Rejection::NotFound, operationNotFoundText(operationName)};
    // Denied is checked before allowed, so a name in both maps is refused.
    if (set.denied.find(operationName) != set.denied.end()) return notAllowed(operationName);
    auto entry = set.allowed.find(operationName);
    if (entry == set.allowed.end()) return notAllowed(operationName);

    AllowedCall call;
    // Every grant is for the program's own pages, so a remote page never matches one, whatever
    // window it is shown in.
    if (origin == PageOrigin::Own) {
        // Each matching grant is collected, repeats included, so an operation granted twice yields
        // two pointers.
        for (const PermissionGrant& grant : entry->second)
            if (anyMatches(grant.webViewPatterns, webViewLabel) ||
                anyMatches(grant.windowPatterns, windowLabel))
                call.grants.push_back(&grant);
    }
    if (call.grants.empty()) return notAllowed(operationName);

    // Splitting the map key rather than the argument makes the views in AllowedCall point into the
    // set, not into the caller's string. A listed name that does not split is reported not found.
    auto name = splitOperationName(entry->first);
    if (!name) return RejectedCall{Rejection::NotFound, operationNotFoundText(operationName)};
    call.service = name->service;
    call.operation = name->operation;
    return call;
}

const AccessScope* serviceScopeFor(const PermissionSet& set, std::string_view service) {
    auto scope = set.serviceScopes.find(service);
    // The pointer refers into the map, which the set only reads after it is built.
    return scope == set.serviceScopes.end() ? nullptr : &scope->second;
}

std::string serviceNotFoundText(std::string_view service) {
    return "service " + std::string(service) + " not found";
}

std::string operationNotFoundText(std::string_view operationName) {
    return "operation " + std::string(operationName) + " not found";
}

std::variant<LinkMatcher, ParseError> compileLinkOpenerScope(const LinkOpenerScope& scope) {
    LinkMatcher matcher;
    for (auto [texts, patterns] :
         {std::pair{&scope.allowUrls, &matcher.allow}, std::pair{&scope.denyUrls, &matcher.deny}}) {
        for (const std::string& text : *texts) {
            auto pattern = compileGlobPattern(text);
            // The first pattern that fails to compile aborts the whole scope, so no partial
            // matcher is returned.
            if (auto* error = std::get_if<ParseError>(&pattern)) return *error;
            patterns->push_back(std::move(std::get<GlobPattern>(pattern)));
        }
    }
    return matcher;
}

bool linkAdmitted(const LinkMatcher& matcher, std::string_view url) {
    // An empty allow list admits no link, and a deny match wins over any allow match.
    return anyMatches(matcher.allow, url) && !anyMatches(matcher.deny, url);
}

std::string linkRefusedText(std::string_view url) {
    return "Not allowed to open url " + std::string(url);
}

}  // namespace dayloom::context
