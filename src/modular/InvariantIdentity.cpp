#include "modular/InvariantIdentity.h"

#include "base/Error.h"
#include "base/Parameters.h"
#include "base/Terminal.h"
#include "modular/Invariants.h"
#include "modular/Modular.h"
#include "tensor/Coset.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

const char* const OrderingNames[] = {"new", "ZNX"};
constexpr const char* LabelsWord = " Ishibashi labels, ";

bool hexDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isdigit(c) || (c >= 'a' && c <= 'f');
    });
}

} // namespace

int orderingParameter() {
    if (!findInternalParameter("ZNX_VERSION"))
        return 0;
    const int* znx = static_cast<const int*>(getIntParPointer("ZNX_VERSION"));
    return znx && *znx == 1 ? 1 : 0;
}

int theoryOrdering() {
    if (getCosetMode() == 1) {
        const TensorProduct* TP = getCurrentTensor();
        if (TP && TP->TensorSpectrum && !TP->InputDataChanged)
            return TP->OlderOrdering;
    }
    return orderingParameter();
}

const char* orderingName(int ordering) {
    return OrderingNames[ordering == 1 ? 1 : 0];
}

InvariantIdentity InvariantIdentity::of(const BulkInvariant* bi) {
    InvariantIdentity id;
    const std::string fingerprint = invariantFingerprint(bi);
    id.labels = bi->IshibashiLabelCount;
    id.digest = fingerprint.substr(fingerprint.rfind(' ') + 1);
    id.ordering = theoryOrdering();
    return id;
}

namespace {

// The labels and digest of an identity, each as its text is given; the digest read in either case,
// as a hexadecimal number is.
std::optional<InvariantIdentity> identityOf(const std::string& labels, std::string digest,
                                            int ordering) {
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (labels.empty() || labels.size() > 9 ||
        !std::all_of(labels.begin(), labels.end(),
                     [](unsigned char c) { return std::isdigit(c); }) ||
        !hexDigits(digest))
        return std::nullopt;
    InvariantIdentity id;
    id.labels = std::stoi(labels);
    id.digest = std::move(digest);
    id.ordering = ordering;
    return id;
}

} // namespace

std::optional<InvariantIdentity> InvariantIdentity::ofWord(const std::string& text) {
    // As a command line or a record read in lower case gives it.
    std::string word = text;
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::size_t first = word.find(':');
    const std::size_t second = first == std::string::npos ? first : word.find(':', first + 1);
    if (second == std::string::npos)
        return std::nullopt;
    const std::string ordering = word.substr(second + 1);
    if (ordering != "new" && ordering != "znx")
        return std::nullopt;
    return identityOf(word.substr(0, first), word.substr(first + 1, second - first - 1),
                      ordering == "znx" ? 1 : 0);
}

std::optional<InvariantIdentity> InvariantIdentity::ofFingerprint(const std::string& text,
                                                                  int ordering) {
    const std::size_t labels = text.find(LabelsWord);
    if (labels == std::string::npos)
        return std::nullopt;
    return identityOf(text.substr(0, labels), text.substr(labels + std::strlen(LabelsWord)),
                      ordering);
}

std::string InvariantIdentity::word() const {
    return std::to_string(labels) + ":" + digest + ":" + orderingName(ordering);
}

std::string InvariantIdentity::fingerprint() const {
    return std::to_string(labels) + LabelsWord + digest;
}

std::string InvariantIdentity::text() const {
    return fingerprint() + ", simple currents ordered " + orderingName(ordering);
}

namespace {

// A field sum "a+2*b+c" of labels, each with its count.
std::string fieldSum(const std::map<int, int>& counts) {
    std::string text;
    for (const auto& [label, count] : counts) {
        if (!text.empty())
            text += '+';
        if (count > 1) {
            text += std::to_string(count);
            text += '*';
        }
        text += std::to_string(label);
    }
    return text;
}

} // namespace

std::string invariantMatrixText(const BulkInvariant* bi) {
    if (!bi || bi->truncated == 1 || bi->Nprimaries <= 0 || !bi->multiplicity)
        return "";
    // The rows of one multiplicity and one multiset of partners make one term.
    std::map<std::pair<int, std::map<int, int>>, std::vector<int>> terms;
    for (int a = 0; a < bi->Nprimaries; a++) {
        if (bi->multiplicity[a] <= 0 || bi->orbitlength[a] <= 0 || !bi->orbits[a])
            continue;
        std::map<int, int> partners;
        for (int k = 0; k < bi->orbitlength[a]; k++)
            partners[bi->orbits[a][k]]++;
        terms[{bi->multiplicity[a], std::move(partners)}].push_back(a);
    }
    std::string first, rest;
    for (const auto& [key, rows] : terms) {
        const auto& [multiplicity, partners] = key;
        std::map<int, int> left;
        for (int a : rows)
            left[a] = 1;
        // A text that begins with a digit names an invariant: the vacuum's term comes first.
        std::string& to = rows.front() == 0 && multiplicity == 1 ? first : rest;
        // Piece by piece: a concatenated temporary trips a false -Wrestrict in g++ 12.
        if (!to.empty())
            to += '+';
        if (multiplicity > 1) {
            to += std::to_string(multiplicity);
            to += '*';
        }
        to += '(';
        to += fieldSum(left);
        to += ')';
        if (left == partners) {
            to += "^2";
        } else {
            to += '(';
            to += fieldSum(partners);
            to += ')';
        }
    }
    if (first.empty())
        return "";
    return rest.empty() ? first : first + "+" + rest;
}

namespace {

// A text that begins with a letter or a digit names an invariant; any other is a matrix.
bool namesInvariant(const std::string& text) {
    return !text.empty() && std::isalnum(static_cast<unsigned char>(text[0]));
}

} // namespace

bool selectInvariantAsRecorded(const char* text, const InvariantIdentity& recorded) {
    const std::string given = text ? text : "";
    std::unique_ptr<BulkInvariant> before(allocNewBulkInvariant(nullptr));
    copyBulkInvariant(before.get(), *getCurrentBulk());
    const bool found = buildInvariant(given.c_str(), 1) == 0;
    if (stopSignal) {
        selectBulkInvariant(before.get(), true);
        return true;
    }
    // The invariant made from a matrix is told as the simple-current invariant it is only
    // where the record names that one: typed, a matrix stays the exceptional invariant it gives.
    // Several groups may give the matrix: the record names the first found (an invariant chosen
    // in its subgroup) or that of the numbered invariant with the matrix (an operation's result).
    InvariantIdentity here = InvariantIdentity::of(*getCurrentBulk());
    for (const bool asNumbered : {false, true}) {
        if (!found || namesInvariant(given) || here == recorded || stopSignal)
            break;
        std::unique_ptr<BulkInvariant> told(allocNewBulkInvariant(nullptr));
        copyBulkInvariant(told.get(), *getCurrentBulk());
        if (!tellAsSimpleCurrentInvariant(told.get(), asNumbered))
            break;
        here = InvariantIdentity::of(told.get());
        if (here == recorded)
            selectBulkInvariant(told.get(), true);
    }
    if (found && here == recorded)
        return true;
    const std::string what =
        namesInvariant(given) ? "Invariant " + given : "The invariant of the matrix given";
    const std::string is = found ? " here has " + here.text() : " is not there";
    selectBulkInvariant(before.get(), true);
    // A background run ends on it as on an error its own text made, not on a syntax error.
    const NamedBackgroundEnd named("Invariant not selected");
    Alert("selectInvariantAsRecorded", 0, 100302,
          "%s%s; the record names %s. The invariant before stays", what.c_str(), is.c_str(),
          recorded.text().c_str());
    return false;
}
