// What a record of a search names the invariant it searched by, beside the way to it: a number
// names an invariant only together with the collection, the switches and the subgroup start in
// force, while its labels, a digest of its matrix and group, and the ordering of the simple
// currents of the theory it is an invariant of name it whatever the way. The records write it as
// one word, which "select invariant" takes after the invariant and checks; and the matrix of an
// invariant without a number, which "select invariant" reads back.
#pragma once

#include <optional>
#include <string>

struct BulkInvariant;

// The ordering of the simple currents of the theory in force: 1 when its product was built with
// "ZNX_VERSION" on (the older ordering), 0 when in the present one. A change of the parameter
// after the build leaves the theory as built. Without a product (single algebras) the parameter.
int theoryOrdering();
// The ordering the next build takes: the parameter's, 1 for "ZNX_VERSION" on.
int orderingParameter();
// "ZNX" for the older ordering, "new" for the present one.
const char* orderingName(int ordering);

struct InvariantIdentity {
    int labels = 0;     // Ishibashi labels
    std::string digest; // of the matrix and the group its boundaries are labelled by
    int ordering = 0;   // of the simple currents of the theory, as theoryOrdering

    // The current invariant of the theory in force.
    static InvariantIdentity of(const BulkInvariant* bi);
    // "258:5d1324ced57c6b51:new", as the records write it; none for a word of another form. The
    // digest is a hexadecimal number, read in either case.
    static std::optional<InvariantIdentity> ofWord(const std::string& word);
    // "258 Ishibashi labels, 5d1324ced57c6b51", as a record of settings holds it, with the
    // ordering given apart; read as ofWord reads its parts.
    static std::optional<InvariantIdentity> ofFingerprint(const std::string& text, int ordering);
    std::string word() const;
    // "258 Ishibashi labels, 5d1324ced57c6b51, simple currents ordered new", as messages say it.
    std::string text() const;
    // The part a record of settings holds ("Invariant: ..."): labels and digest.
    std::string fingerprint() const;
    bool operator==(const InvariantIdentity&) const = default;
};

// The matrix of bi in the notation "select invariant" reads: a sum of terms "m*(a+b)(c+d)" (or
// "(a+b)^2"), one for each set of rows with the same partners, the term of the vacuum row first.
// Empty when it cannot be written so (no row of multiplicity 1 to begin with, rows left out by a
// primary selection).
std::string invariantMatrixText(const BulkInvariant* bi);

// "select invariant TEXT IDENTITY": the invariant that text names (a number, a stored name, or a
// matrix, which is told as the simple-current invariant it is where the record's identity is
// that) becomes current when it is the one recorded. Otherwise the invariant before stays, and
// one line names both: false after it. A stop leaves the invariant before as well (true, said by
// the stop).
bool selectInvariantAsRecorded(const char* text, const InvariantIdentity& recorded);
