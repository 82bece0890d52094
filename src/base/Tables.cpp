/*
 * Keeps a list of named tables, each with columns whose callbacks write cells, and turns rows into
 * aligned text in two passes. The first pass, makeTable, stores each cell in TEXT behind a small
 * head giving its length and measures the column widths. The second, appendRows, reads those heads
 * back and pads the cells, since the final widths are known only after the last row. The active
 * columns, their widths and TEXT outlive a call, so a later print can continue or repeat the last
 * one. A table must be registered before columns are added to it, and column settings are saved as
 * strings with one character per column.
 */
#include "base/Tables.h"

#include "base/Allocation.h"
#include "base/Defaults.h"
#include "base/Error.h"
#include "base/StringUtility.h"
#include "base/Terminal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

AllocCount TablesCount = ALLOC_COUNTER("Tables");

// Newest table first, because initTable inserts at the head; findTableN and the preference code
// walk it in that order.
TableData* firstTable = nullptr;

// The columns taking part in the last print, in print order.
std::vector<ColumnData*> ActiveCols;
// While false, makeTable chooses the active columns even for a seq other than 0, so that a
// continuation without a start still has columns.
bool printStarted = false;

// The intermediate text of the last table made.
GuardedArray<char> TEXT("TEXT", &TablesCount);
// Characters in TEXT without the terminator; TEXT.X[textLength] is kept at '\0' after each change.
int textLength = 0;
// Tells tableText whether seq 2 has something to repeat. A made table without any rows counts too.
bool haveText = false;
// Estimated width of a row, worked out when a table starts and kept for continuations, where it
// sizes the text buffer again.
int lineLength = 0;

// Holds the header until the next sprintHeader or sprintTable call, both of which overwrite it.
GuardedArray<char> HeaderBuffer("Header", &TablesCount);
// The finished text of sprintTable, kept apart from TEXT so that the intermediate form can still
// be printed again with seq 2.
GuardedArray<char> FullText("FullText", &TablesCount);
// Cells are written here first, so that a long cell never runs over the table text.
GuardedArray<char> CellBuffer("Table cell", &TablesCount);

constexpr int InitialColumns = 20;
constexpr int ExtraColumns = 10;
constexpr int MaxLineLength = 100;
constexpr int HeadLength = 4; // a tab and three digits
// The largest length that three digits can hold; longer cells get the "+length;" head instead.
constexpr int LongestShortCell = 999;
// Cell callbacks are given no buffer size, so even narrow columns get this much room to write in.
constexpr int MinimalCellRoom = 65536;

// The size is not stored: freeCounted works it out again from the text, so a copy must keep its
// length until it is freed.
char* countedCopy(const char* text, const char* label) {
    std::size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(allocate(size, &TablesCount, label));
    std::memcpy(copy, text, size);
    return copy;
}

// Counts up to the null entry that ends the array. The capacity in maxcols is a different number
// and includes room for that null.
int columnCount(const TableData* td) {
    int n = 0;
    while (td->cols[n])
        ++n;
    return n;
}

// The columns whose layout is saved: those a start makes. A column added during the run ("new
// column", which comes after them) does not exist when the saved layout is read back.
int savedColumnCount(const TableData* td) {
    int n = 0;
    while (td->cols[n] && !td->cols[n]->dynamical)
        ++n;
    return n;
}

void storePreferences() {
    TableDefaults();
}

void registerPreferenceHandlers() {
    setTablePreferenceHandlers(storePreferences, getTableDefault, tablePreferenceRefusal);
}

void* nextTableItem(void* item) {
    return nextTable(static_cast<TableData*>(item));
}

// ---------------------------------------------------------------- making the text

struct MakeState {
    // The room last asked for TEXT. ensureTextRoom and checkTextBuffer compare against this
    // number, so it must be updated before each reserveText.
    int bufferSize = 0;
    // Set when the size estimate may be too low: many rows, a clipped line length or a cell wider
    // than its column promised.
    bool bufferCheck = false;
    // Rows kept so far. Dropped rows are not counted, since this divides textLength to give the
    // average row.
    int rowsMade = 0;
};

// Called in the middle of a table too, so the first textLength characters have to survive the
// reserve.
void reserveText(int size) {
    TEXT.reserve(size);
    TEXT.X[textLength] = '\0';
}

// Room for n more characters and the terminator; grows without a message, since the cell is
// already made and must be kept.
void ensureTextRoom(MakeState& st, int n) {
    // With a buffer of 1000, 990 characters used and 20 more wanted, need is 1011 and the buffer
    // becomes 2000. Doubling keeps the number of reallocations low, and need wins when one cell is
    // larger than that.
    int need = textLength + n + 1;
    if (need <= st.bufferSize)
        return;
    st.bufferSize = std::max(2 * st.bufferSize, need);
    reserveText(st.bufferSize);
}

// Five rows of line length 48 get (5 + 10) * 50 = 750 characters. Above 1000 rows the buffer
// starts at the size for 1000 and grows as rows come in, instead of being reserved for a row range
// that may never be filled. A negative range counts as no rows.
void sizeTextBuffer(MakeState& st, int rows) {
    if (rows > 1000) {
        st.bufferSize = 1000 * lineLength + 100;
        st.bufferCheck = true;
    } else {
        st.bufferSize = (std::max(rows, 0) + 10) * (lineLength + 2);
    }
    // Must be zero before reserveText, which puts the terminator at this position and so empties
    // the old text.
    textLength = 0;
    reserveText(st.bufferSize);
}

void reserveCellRoom(const ColumnData* cd) {
    // An allocwidth of 80 asks for only 176, so the minimum applies until allocwidth exceeds
    // 32760. The test below keeps a buffer that has already grown for a long cell from being made
    // smaller.
    int room = std::max(MinimalCellRoom, 2 * cd->allocwidth + 16);
    if (!CellBuffer.reserved() || room > CellBuffer.X_oldsize)
        CellBuffer.reserve(room);
}

// The cell's length, or -1 when the callback drops the row.
int makeCell(ColumnData* cd, void* row, int lbl) {
    reserveCellRoom(cd);
    CellBuffer.X[0] = '\0';
    // A column added during the run carries its own data in description and is handed that in
    // place of the row.
    void* object = cd->dynamical ? static_cast<void*>(cd->description) : row;
    // The callback returns the position of its terminator, so the difference to the start is the
    // length. A column without a callback gives an empty cell.
    char* end = cd->content ? cd->content(CellBuffer.X, object, lbl) : CellBuffer.X;
    if (!end)
        return -1;
    CellBuffer.check();
    long len = end - CellBuffer.X;
    // A returned position outside the buffer is brought back to its bounds, so that appendCell
    // copies no negative or oversized length.
    len = std::clamp(len, 0L, static_cast<long>(CellBuffer.X_oldsize));
    // The next call gets room for twice the longest cell seen.
    if (2 * len + 16 > CellBuffer.X_oldsize)
        CellBuffer.reserve(static_cast<int>(2 * len + 16));
    return static_cast<int>(len);
}

// A cell "apple" is stored as a tab, "005" and the text; one of 1200 characters as a tab, "+1200;"
// and the text. The stored length is what lets a cell contain tabs or newlines without confusing
// the reader.
void appendCell(MakeState& st, ColumnData* cd, int len) {
    char head[24];
    int headLen = len <= LongestShortCell ? std::snprintf(head, sizeof head, "\t%03d", len)
                                          : std::snprintf(head, sizeof head, "\t+%d;", len);
    // The row's newline is asked for here as well, besides the terminator that ensureTextRoom adds
    // itself.
    ensureTextRoom(st, headLen + len + 1);
    std::memcpy(TEXT.X + textLength, head, static_cast<std::size_t>(headLen));
    std::memcpy(TEXT.X + textLength + headLen, CellBuffer.X, static_cast<std::size_t>(len));
    textLength += headLen + len;
    TEXT.X[textLength] = '\0';
    // The width is the longest cell plus one, so a cell of 7 characters makes the column at least
    // 8 wide. It only grows here; initColumns sets it back to 0.
    if (len + 1 > cd->width)
        cd->width = len + 1;
    // allocwidth serves to estimate buffer sizes and does not limit a cell: a longer one is stored
    // whole, but from here on the text buffer is watched after each row.
    if (len > cd->allocwidth) {
        // The column widens by itself: a notice, not a question.
        Alert("makeTable", 0, 100110, "Allocation width for column %s too small", cd->name);
        st.bufferCheck = true;
    }
}

// False when a cell dropped the row; what was written of it is then discarded.
bool makeRow(MakeState& st, void* row, int lbl) {
    // Cells are appended before it is known whether a later column drops the row, so the start is
    // remembered for the way back.
    int rowStart = textLength;
    for (ColumnData* cd : ActiveCols) {
        int len = makeCell(cd, row, lbl);
        if (len < 0) {
            // Moving the end back is enough to discard the cells already written, as the next row
            // overwrites them.
            textLength = rowStart;
            TEXT.X[textLength] = '\0';
            return false;
        }
        appendCell(st, cd, len);
    }
    ensureTextRoom(st, 1);
    TEXT.X[textLength++] = '\n';
    TEXT.X[textLength] = '\0';
    return true;
}

// Run after each row, it doubles the buffer once less than five average rows of room are left.
// With a size of 2000 and 1800 characters in 10 rows, the average is 180 and the limit 2000 - 900
// = 1100, so the size becomes 4000. The test for zero rows protects the division.
void checkTextBuffer(MakeState& st) {
    if (!st.bufferCheck || st.rowsMade == 0)
        return;
    int average = textLength / st.rowsMade;
    if (textLength <= st.bufferSize - 5 * average)
        return;
    // Internal bookkeeping, not the user's decision: a notice for the diagnostics file at most.
    Alert("makeTable", 1, 100110, "Re-allocating table buffer");
    st.bufferSize *= 2;
    reserveText(st.bufferSize);
}

// ---------------------------------------------------------------- reading the text

void placeCell(std::string& out, const ColumnData* cd, int len, int col_nr, const char* txt) {
    // Text "abc" in a column of width 6 and space 1 becomes "   abc " when right adjusted, and "
    // abc   " when left adjusted after another column. Text longer than the width is written whole
    // without fill, and a negative space counts as 0.
    int fill = std::max(cd->width - len, 0);
    int space = std::max(cd->space, 0);
    // Only 'R' moves the blanks to the front; any other value of adjust is treated as left.
    if (cd->adjust == 'R') {
        out.append(static_cast<std::size_t>(fill), ' ');
        out.append(txt, static_cast<std::size_t>(len));
        out.append(static_cast<std::size_t>(space), ' ');
        return;
    }
    // A left-adjusted first column starts at the margin, so its space is left out.
    if (col_nr > 0)
        out.append(static_cast<std::size_t>(space), ' ');
    out.append(txt, static_cast<std::size_t>(len));
    out.append(static_cast<std::size_t>(fill), ' ');
}

// Reads a cell head at p (a tab); returns the head's length and the cell length, or 0 when the
// head is damaged.
int readHead(const char* p, const char* end, int& len) {
    // The long form: for a tab and "+1200;" the cell length is 1200 and the head length 7,
    // counting the tab, the plus and the semicolon. Digits without a closing semicolon make the
    // head damaged.
    if (end - p >= 2 && p[1] == '+') {
        const char* q = p + 2;
        long value = 0;
        while (q < end && *q >= '0' && *q <= '9' && value < 1000000000L)
            value = 10 * value + (*q++ - '0');
        if (q >= end || *q != ';')
            return 0;
        len = static_cast<int>(value);
        return static_cast<int>(q + 1 - p);
    }
    // The short form needs its four characters complete; a tab and "005" give a cell length of 5
    // and a head length of 4.
    if (end - p < HeadLength)
        return 0;
    len = 0;
    for (int i = 1; i < HeadLength; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return 0;
        len = 10 * len + (p[i] - '0');
    }
    return HeadLength;
}

void appendRows(std::string& out, const char* routine) {
    // The loop jumps from head to head by the stored lengths, so it looks for a newline only
    // between cells. One inside a cell is copied as part of its text.
    const char* p = TEXT.X;
    const char* end = TEXT.X + textLength;
    int col = 0;
    while (p && p < end) {
        if (*p == '\n') {
            out += '\n';
            col = 0;
            ++p;
            continue;
        }
        int len = 0;
        int head = *p == '\t' ? readHead(p, end, len) : 0;
        // A damaged head costs one character at a time with a notice, until the next tab or
        // newline puts the reader back in step.
        if (head == 0) {
            Alert(routine, 0, 212404, "Unexpected character \"%c\" in table output", *p);
            ++p;
            continue;
        }
        // A stored length that points past the end is cut to what is left of the text.
        len = static_cast<int>(std::min<long>(len, end - p - head));
        // Cells beyond the active columns are skipped over but still counted, so the reader stays
        // in step with the row.
        if (col < static_cast<int>(ActiveCols.size()))
            placeCell(out, ActiveCols[static_cast<std::size_t>(col)], len, col, p + head);
        ++col;
        p += head + len;
    }
}

// The header that fits the column; a column too narrow for every form is widened.
const char* chooseHeader(ColumnData* cd) {
    // As width is the longest cell plus one, a header fits only when it is shorter than that cell.
    // For "Blank space|Space|Sp." a width of 10 rejects the 11 characters of the name and takes
    // "Space".
    auto fits = [cd](const char* h) { return static_cast<int>(std::strlen(h)) < cd->width - 1; };
    if (fits(cd->name))
        return cd->name;
    const char* last = cd->name;
    for (char** alt = cd->alt_hdrs; alt && *alt; ++alt) {
        if (fits(*alt))
            return *alt;
        last = *alt;
    }
    // When nothing fits, the last form listed is used, normally the shortest. One-digit cells give
    // a width of 2, so "Sp." is taken and the width becomes 4. A repeated call then chooses the
    // same form and leaves the width alone.
    cd->width = static_cast<int>(std::strlen(last)) + 1;
    return last;
}

// Uses placeCell like the rows do, so both line up. Choosing a header can widen a column, so this
// must run after makeTable has measured the cells and before appendRows pads them.
std::string headerLine() {
    std::string line;
    int col = 0;
    for (ColumnData* cd : ActiveCols) {
        const char* h = chooseHeader(cd);
        placeCell(line, cd, static_cast<int>(std::strlen(h)), col++, h);
    }
    line += '\n';
    return line;
}

// The text to print: made anew, or for seq 2 the last one. False when there is none.
bool tableText(const char* name, int min, int max, int* hdr, int seq, void* extra) {
    // Repeating ignores the name, the range and extra: it uses whatever TEXT and the active
    // columns hold from the last table made.
    if (seq == 2)
        return haveText;
    return makeTable(name, min, max, hdr, seq, extra) != nullptr;
}

// size is only a lower bound; a longer text gets the room it needs with its terminator. The
// pointer returned belongs to the reused buffer.
char* copyToBuffer(GuardedArray<char>& buffer, const std::string& text, int size) {
    buffer.reserve(std::max(size, static_cast<int>(text.size()) + 1));
    std::memcpy(buffer.X, text.c_str(), text.size() + 1);
    return buffer.X;
}

// ---------------------------------------------------------------- lookups

// The table a saved preference names, exactly or by a unique prefix, without the lookup's
// messages; matches counts the tables the prefix fits.
TableData* findSavedTable(const char* word, int* matches) {
    *matches = 0;
    TableData* found = nullptr;
    for (TableData* td = firstTable; td; td = td->next) {
        // An exact name wins over any number of prefix matches, also those counted earlier in the
        // list, so matches is set back to 1.
        if (std::strcmp(td->name, word) == 0) {
            *matches = 1;
            return td;
        }
        if (cmpcom(td->name, word) == 0) {
            found = td;
            ++*matches;
        }
    }
    return *matches == 1 ? found : nullptr;
}

// The one item of the list whose name the word abbreviates; ambiguity and absence are reported
// with the routine's two messages.
template <class T, class Next, class Name>
T* findByAbbreviation(T* first, const char* word, Next next, Name nameOf, const char* routine,
                      const char* ambiguous, const char* missing) {
    // The exact pass comes first, so that a name which is also the beginning of another can still
    // be chosen: with "Text" and "Text2", the word "Text" is not ambiguous.
    for (T* it = first; it; it = next(it))
        if (std::strcmp(nameOf(it), word) == 0)
            return it;
    T* found = nullptr;
    int count = 0;
    for (T* it = first; it; it = next(it))
        if (cmpcom(nameOf(it), word) == 0) {
            found = it;
            ++count;
        }
    if (count == 1)
        return found;
    if (count > 1)
        Alert(routine, 0, 100302, ambiguous, word);
    else
        Alert(routine, 1, 100302, missing, word);
    return nullptr;
}

// Both names may be abbreviated. The lookup that fails has already reported it, so callers only
// return their error value.
ColumnData* columnOf(const char* table, const char* column) {
    TableData* td = getTable(table);
    return td ? findColumn(td, column) : nullptr;
}

// ---------------------------------------------------------------- preferences

std::string preferenceKey(const TableData* td, const char* kind) {
    // For the table TableInfo and the kind ":Header" this gives "Table:TableInfo:Header", the form
    // getTableDefault takes apart again.
    return std::string("Table:") + td->name + kind;
}

enum class PrefKind { PrintPrefs, Header, Spacings, Adjustments, None };

// The texts are both what setTableDefaults appends to a key and what is searched for on reading,
// so a change here must be made there too.
const struct {
    const char* text;
    PrefKind kind;
} PrefKinds[] = {{":PrintPrefs", PrefKind::PrintPrefs},
                 {":Header", PrefKind::Header},
                 {":Spacings", PrefKind::Spacings},
                 {":Adjustments", PrefKind::Adjustments}};

// Finds the kind's text anywhere in the key and points suffix at it, which also marks the end of
// the table name. For None, suffix is left null.
PrefKind kindOf(const char* key, const char** suffix) {
    for (const auto& k : PrefKinds)
        if ((*suffix = std::strstr(key, k.text)) != nullptr)
            return k.kind;
    return PrefKind::None;
}

// The kind of a key that ends in its kind's text; None for any other key.
PrefKind kindAtEnd(const char* key, const char** suffix) {
    // kindOf may match in the middle of a key, so the rest is compared again from there to the
    // end. For None no entry has that kind, and the null suffix is not compared.
    const PrefKind kind = kindOf(key, suffix);
    for (const auto& k : PrefKinds)
        if (k.kind == kind && std::strcmp(*suffix, k.text) == 0)
            return kind;
    return PrefKind::None;
}

// Digits become numbers, so '3' sets a space of 3; adjustments are stored as the letter itself.
// The header setting belongs to the table and is handled before this is reached.
void applyColumnPreference(ColumnData* cd, PrefKind kind, char c) {
    if (kind == PrefKind::PrintPrefs)
        cd->printPref = c - '0';
    else if (kind == PrefKind::Spacings)
        cd->space = c - '0';
    else
        cd->adjust = c;
}

void applyPreference(TableData* td, PrefKind kind, const char* value) {
    if (kind == PrefKind::Header) {
        td->headerReq = value[0] - '0';
        return;
    }
    // Characters go to columns by position. A value that is too short leaves the remaining columns
    // as they were.
    int i = 0;
    for (; value[i] && td->cols[i]; ++i)
        applyColumnPreference(td->cols[i], kind, value[i]);
    // The lines of the defaults file are checked before they come here; a notice shown once, not
    // a question, for any other caller, since this runs before any option is read.
    if (value[i])
        Alert("getTableDefault", 1, 100218, "Too many colums in Defaults file");
}

// ---------------------------------------------------------------- tables about tables

TableData* tableOf(void* row) {
    return static_cast<TableData*>(row);
}

// Walks the array instead of indexing it, so a number past the last column gives null and does not
// read beyond the terminating entry.
ColumnData* columnAt(void* row, int lbl) {
    TableData* td = tableOf(row);
    if (!td || lbl < 0)
        return nullptr;
    for (int i = 0; td->cols[i]; ++i)
        if (i == lbl)
            return td->cols[i];
    return nullptr;
}

// Returns the position of the terminator, the value makeCell expects from a callback.
char* writeText(char* txt, const char* text) {
    std::size_t n = std::strlen(text);
    std::memcpy(txt, text, n + 1);
    return txt + n;
}

} // namespace

// ---------------------------------------------------------------- definition

TableData* initTable(const char* name) {
    registerPreferenceHandlers();
    // A second registration keeps the existing table with its columns and settings, so callers get
    // a usable pointer either way.
    if (TableData* td = findTable(name)) {
        Alert("initTable", 0, 212304, "Attempt to re-initialize table %s", name);
        return td;
    }
    auto* td =
        static_cast<TableData*>(allocate(sizeof(TableData), &TablesCount, "Table data pointer"));
    td->name = countedCopy(name, "Table data");
    // The capacity counts the null that ends the array, so it holds one column fewer.
    td->maxcols = InitialColumns;
    td->cols = static_cast<ColumnData**>(
        allocate(sizeof(ColumnData*) * InitialColumns, &TablesCount, "Table data (columns)"));
    td->cols[0] = nullptr;
    td->increm = nullptr;
    td->headerReq = 1;
    // New tables go in front, so position 0 in findTableN is the one registered last.
    td->next = firstTable;
    firstTable = td;
    return td;
}

// The name may list shorter headers after bars: "Blank space|Space|Sp." gives the name "Blank
// space" and the alternatives "Space" and "Sp.". The texts are copied, so the arguments need not
// outlive the call. Once added to a table, the column is freed with it by resetTableState.
ColumnData* makeColumn(const char* name, const char* description, int allocwidth, COL_CONT content,
                       COL_INIT init) {
    auto* cd =
        static_cast<ColumnData*>(allocate(sizeof(ColumnData), &TablesCount, "Column data pointer"));
    std::vector<std::string> parts;
    std::string text = name ? name : "";
    // Stores a part before testing for the end, so there is at least one even for a null or empty
    // name, and parts[0] below exists.
    for (std::size_t at = 0;;) {
        std::size_t bar = text.find('|', at);
        parts.push_back(text.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
        if (bar == std::string::npos)
            break;
        at = bar + 1;
    }
    cd->name = countedCopy(parts[0].c_str(), "Column data");
    cd->description = countedCopy(description ? description : "", "Column data");
    // One slot per part is exactly enough: the name needs none here, which leaves its place for
    // the terminating null.
    cd->alt_hdrs = static_cast<char**>(
        allocate(sizeof(char*) * parts.size(), &TablesCount, "Alternative headers"));
    for (std::size_t i = 1; i < parts.size(); ++i)
        cd->alt_hdrs[i - 1] = countedCopy(parts[i].c_str(), "Alternative headers");
    cd->alt_hdrs[parts.size() - 1] = nullptr;
    cd->printPref = 1;
    cd->colAvailable = 0;
    cd->allocwidth = allocwidth;
    cd->width = 0;
    cd->space = 1;
    cd->dynamical = 0;
    cd->adjust = 'L';
    cd->content = content;
    cd->init = init;
    return cd;
}

namespace {

// Gives back the size that countedCopy asked for, so the text must not have been shortened or
// lengthened since.
void freeCounted(char* text, const char* label) {
    freespace(text, std::strlen(text) + 1, &TablesCount, label);
}

} // namespace

void freeColumn(ColumnData* cd) {
    // Starts at 1 for the null slot, so the total matches what makeColumn allocated: two
    // alternatives give 3.
    std::size_t headers = 1;
    for (char** alt = cd->alt_hdrs; *alt; ++alt, ++headers)
        freeCounted(*alt, "Alternative headers");
    freespace(cd->alt_hdrs, sizeof(char*) * headers, &TablesCount, "Alternative headers");
    freeCounted(cd->name, "Column data");
    freeCounted(cd->description, "Column data");
    freespace(cd, sizeof(ColumnData), &TablesCount, "Column data pointer");
}

void resetTableState() {
    while (TableData* td = firstTable) {
        // The table is taken off the list before it is freed, because its next pointer cannot be
        // read afterwards.
        firstTable = td->next;
        for (ColumnData** col = td->cols; *col; ++col)
            freeColumn(*col);
        freespace(td->cols, sizeof(ColumnData*) * static_cast<std::size_t>(td->maxcols),
                  &TablesCount, "Table data (columns)");
        freeCounted(td->name, "Table data");
        freespace(td, sizeof(TableData), &TablesCount, "Table data pointer");
    }
    // These pointers refer to columns just freed. Clearing them together with printStarted makes
    // the next makeTable choose its columns again.
    ActiveCols.clear();
    printStarted = false;
    TEXT.release();
    textLength = 0;
    haveText = false;
    lineLength = 0;
    HeaderBuffer.release();
    FullText.release();
    CellBuffer.release();
}

// Takes the exact table name, without abbreviations. The pointer itself is stored, not a copy, so
// one column must not be added twice or it would be freed twice.
void addColumn(const char* tablename, ColumnData* col) {
    TableData* td = findTable(tablename);
    if (!td) {
        Alert("addColumn", 0, 112415, "Table %s not found", tablename);
        return;
    }
    if (!col)
        return;
    int n = columnCount(td);
    // Room is needed for the new column and the null after it. With a capacity of 20 the
    // nineteenth column still fits, while the twentieth needs 21 slots and raises the capacity to
    // 30.
    if (n + 2 > td->maxcols) {
        // The old size has to be taken before maxcols changes, as reallocate is told both.
        std::size_t old = sizeof(ColumnData*) * static_cast<std::size_t>(td->maxcols);
        td->maxcols += ExtraColumns;
        td->cols = static_cast<ColumnData**>(
            reallocate(td->cols, sizeof(ColumnData*) * static_cast<std::size_t>(td->maxcols), old,
                       &TablesCount, "Extra columns"));
    }
    td->cols[n] = col;
    td->cols[n + 1] = nullptr;
}

void addIncrem(const char* name, NEXT_ITEM function) {
    TableData* td = findTable(name);
    if (!td) {
        Alert("addIncrem", 0, 112415, "Table %s not found", name);
        return;
    }
    // With this function set, makeTable moves to the next object after each row kept and stops at
    // null. Without it the same object is passed for each row and only the row number changes.
    td->increm = function;
}

// ---------------------------------------------------------------- lookups

TableData* findTable(const char* name) {
    for (TableData* td = firstTable; td; td = td->next)
        if (std::strcmp(td->name, name) == 0)
            return td;
    return nullptr;
}

// For names typed by a user: accepts an abbreviation and reports a failure, where findTable wants
// the exact name and stays silent.
TableData* getTable(const char* name) {
    return findByAbbreviation(
        firstTable, name, [](TableData* td) { return td->next; },
        [](TableData* td) { return td->name; }, "findTable", "Table name %s ambiguous",
        "Table %s not found");
}

// The search steps through the array slots, since columns have no link to the next one. A table
// without columns passes null as the start and ends in the "not found" report.
ColumnData* findColumn(TableData* td, const char* name) {
    ColumnData** first = td->cols;
    ColumnData** end = first + columnCount(td);
    auto next = [end](ColumnData** it) { return it + 1 < end ? it + 1 : nullptr; };
    ColumnData** found = findByAbbreviation(
        first < end ? first : nullptr, name, next, [](ColumnData** it) { return (*it)->name; },
        "findColumn", "Column name %s ambiguous", "Column %s not found");
    return found ? *found : nullptr;
}

TableData* findTableN(int lbl) {
    TableData* td = firstTable;
    for (int i = 0; td && i < lbl; ++i)
        td = td->next;
    // A number past the end has already run td to null; a negative one would otherwise return the
    // first table.
    return lbl < 0 ? nullptr : td;
}

TableData* nextTable(TableData* td) {
    return td ? td->next : nullptr;
}

// ---------------------------------------------------------------- making and printing

void initColumns(TableData* td, void* extra) {
    // Chooses the columns once per table. Widths are reset only here, so a continuation keeps the
    // widths reached so far and its rows can only widen them.
    ActiveCols.clear();
    for (int i = 0; td->cols[i]; ++i) {
        ColumnData* cd = td->cols[i];
        // The init callback is asked only for columns switched on, and just the answer 1 lets the
        // column take part.
        cd->colAvailable = cd->printPref && (!cd->init || cd->init(extra) == 1);
        cd->width = 0;
        if (cd->colAvailable)
            ActiveCols.push_back(cd);
    }
    printStarted = true;
}

int computeMaxLine() {
    int length = 0;
    for (ColumnData* cd : ActiveCols)
        length += cd->allocwidth + 4;
    return length;
}

char* makeTable(const char* name, int min, int max, int* hdr, int seq, void* extra) {
    TableData* td = findTable(name);
    if (!td) {
        Alert("makeTable", 0, 212302, "Table %s not found", name);
        return nullptr;
    }
    // The table's own setting can only switch the header off; a caller that asked for none is not
    // overruled.
    if (!td->headerReq && hdr)
        *hdr = 0;
    MakeState st;
    // A continuation uses the columns of the last start whatever name says, so it must be for the
    // same table.
    if (seq == 0 || !printStarted) {
        initColumns(td, extra);
        lineLength = computeMaxLine();
        // With its six columns switched on, TableInfo adds up to 272 + 6 * 4 = 296 and is cut to
        // 100. Wide columns are rarely full, so the buffer starts small and is watched instead.
        if (lineLength > MaxLineLength) {
            lineLength = MaxLineLength;
            st.bufferCheck = true;
        }
    }
    sizeTextBuffer(st, max - min);
    void* row = extra;
    for (int lbl = min; lbl < max; ++lbl) {
        // A list that is empty from the start gives no rows, rather than a callback on a null
        // object.
        if (td->increm && !row)
            break;
        if (!makeRow(st, row, lbl))
            continue;
        ++st.rowsMade;
        checkTextBuffer(st);
        // The end of the list ends the table, even when max allows more rows.
        if (td->increm && !(row = td->increm(row)))
            break;
    }
    haveText = true;
    return TEXT.X;
}

// Returns the place of the new terminator, so that calls can be chained and a cell callback can
// return it directly.
char* sprintc(char* out, char c) {
    *out++ = c;
    *out = '\0';
    return out;
}

// No size is passed: out needs room for the space, the terminator and the larger of the width and
// len.
char* sprintColumn(ColumnData* cd, int len, int col_nr, const char* txt, char* out) {
    std::string cell;
    placeCell(cell, cd, len, col_nr, txt);
    std::memcpy(out, cell.c_str(), cell.size() + 1);
    return out + cell.size();
}

int printColumn(ColumnData* cd, int len, int col_nr, const char* txt, FILE* out) {
    std::string cell;
    placeCell(cell, cd, len, col_nr, txt);
    return static_cast<int>(std::fwrite(cell.data(), 1, cell.size(), out));
}

// Uses the columns and widths of the last table made, so it belongs after makeTable.
void printHeader(FILE* out) {
    std::string line = headerLine();
    std::fwrite(line.data(), 1, line.size(), out);
}

void sprintHeader(char** out) {
    *out = copyToBuffer(HeaderBuffer, headerLine(), 1000);
}

void printTable(const char* name, int min, int max, int hdr, int seq, void* extra, FILE* out) {
    // hdr is this function's own copy, so makeTable can clear it for a table set to print without
    // a header.
    if (!out || !tableText(name, min, max, &hdr, seq, extra))
        return;
    std::string text = hdr == 1 ? headerLine() : std::string();
    appendRows(text, "printTable");
    // A stop ends the listing at the line in hand.
    for (std::size_t at = 0; at < text.size() && !stopSignal;) {
        const std::size_t newline = text.find('\n', at);
        // A last piece without a newline is written up to the end of the text.
        const std::size_t end = newline == std::string::npos ? text.size() : newline + 1;
        std::fwrite(text.data() + at, 1, end - at, out);
        at = end;
    }
    std::fflush(out);
}

char* sprintTable(const char* name, int min, int max, int hdr, int seq, void* extra) {
    if (!tableText(name, min, max, &hdr, seq, extra))
        return nullptr;
    char* header = nullptr;
    // The header is made even when it is not wanted: its length sizes the buffer below, and the
    // columns get the widths they would have with it.
    sprintHeader(&header);
    int headerLength = static_cast<int>(std::strlen(header));
    std::string text = hdr == 1 ? std::string(header) : std::string();
    appendRows(text, "sprintTable");
    // Three rows under a header of 40 characters ask for at least (3 + 1) * 41 = 164; a longer
    // text still gets the room it needs.
    return copyToBuffer(FullText, text, (std::max(max - min, 0) + 1) * (headerLength + 1));
}

// ---------------------------------------------------------------- settings

int getHeader(const char* table) {
    // An unknown or ambiguous table gives -1, which differs from the settings 0 and 1.
    TableData* td = getTable(table);
    return td ? td->headerReq : -1;
}

int setHeader(const char* table, int value) {
    TableData* td = getTable(table);
    if (!td)
        return 1;
    td->headerReq = value;
    // Success is 0 here, while the setters for a single column below return -1; callers cannot
    // test them alike.
    return 0;
}

int setSpace(const char* table, const char* column, int space) {
    ColumnData* cd = columnOf(table, column);
    if (!cd)
        return 1;
    // Stored as given. placeCell treats a negative value as 0, and saving limits it to one digit.
    cd->space = space;
    return -1;
}

int setAdjust(const char* table, const char* column, char adjust) {
    ColumnData* cd = columnOf(table, column);
    if (!cd)
        return 1;
    cd->adjust = adjust;
    return -1;
}

int setPrintPref(const char* table, const char* column, int value) {
    ColumnData* cd = columnOf(table, column);
    if (!cd)
        return 1;
    cd->printPref = value;
    return -1;
}

int getPrintPref(const char* table, const char* column) {
    ColumnData* cd = columnOf(table, column);
    // A column that cannot be found counts as switched on.
    return cd ? cd->printPref : 1;
}

// Unlike setPrintPref it accepts a word that fits several columns, switches them all and returns
// how many there were.
int setPrintPrefs(const char* table, const char* column, int value) {
    TableData* td = getTable(table);
    if (!td)
        return 1;
    int count = 0;
    for (int i = 0; td->cols[i]; ++i)
        if (cmpcom(td->cols[i]->name, column) == 0) {
            td->cols[i]->printPref = value;
            ++count;
        }
    return count;
}

// ---------------------------------------------------------------- preferences

void TableDefaults() {
    for (TableData* td = firstTable; td; td = td->next)
        setTableDefaults(td);
}

// Builds strings with one character per column, in column order, which is how applyPreference
// assigns them on reading.
void setTableDefaults(TableData* td) {
    std::string prefs, adjust, spaces;
    for (int i = 0; i < savedColumnCount(td); ++i) {
        const ColumnData* cd = td->cols[i];
        prefs += std::to_string(cd->printPref);
        adjust += cd->adjust;
        // Each column has one character, so a space of 12 is saved as '9' and one of -2 as '0'. A
        // second digit would shift the settings of the columns after it.
        spaces += static_cast<char>('0' + std::clamp(cd->space, 0, 9));
    }
    setDefault(preferenceKey(td, ":PrintPrefs").c_str(), prefs.c_str());
    setDefault(preferenceKey(td, ":Header").c_str(), std::to_string(td->headerReq).c_str());
    setDefault(preferenceKey(td, ":Adjustments").c_str(), adjust.c_str());
    setDefault(preferenceKey(td, ":Spacings").c_str(), spaces.c_str());
}

void getTableDefault(const char* name, const char* value) {
    const char* suffix = nullptr;
    PrefKind kind = kindOf(name, &suffix);
    if (kind == PrefKind::None || !value || !*value || std::strncmp(name, "Table:", 6) != 0)
        return;
    // From "Table:TableInfo:Header" this leaves "TableInfo". In "Table:Header" the kind's text
    // starts at the colon before begin, and the negative length becomes 0.
    const char* begin = name + 6;
    std::string table(begin, static_cast<std::size_t>(std::max<long>(suffix - begin, 0)));
    // A line of a hand-edited file or of another version is skipped with a notice shown once: a
    // question here, before any option is read, would end every later start that cannot answer.
    int matches = 0;
    TableData* td = findSavedTable(table.c_str(), &matches);
    if (matches > 1) {
        Alert("getTableDefault", 3, 100218, "Table name %s ambiguous", table.c_str());
        return;
    }
    if (!td) {
        Alert("getTableDefault", kind == PrefKind::PrintPrefs ? 0 : 2, 100218, "Table %s not found",
              table.c_str());
        return;
    }
    applyPreference(td, kind, value);
}

// Checks a saved line without changing anything: the text returned is the reason to refuse it, and
// an empty one accepts it. The key is checked first, then the table, then the value, since the
// value's rules depend on both.
std::string tablePreferenceRefusal(const char* name, const char* value) {
    const char* suffix = nullptr;
    const PrefKind kind = kindAtEnd(name, &suffix);
    if (kind == PrefKind::None || std::strncmp(name, "Table:", 6) != 0 || suffix < name + 6)
        return "no table preference of this name";
    const std::string table(name + 6, suffix);
    int matches = 0;
    const TableData* td = findSavedTable(table.c_str(), &matches);
    if (!td)
        return matches > 1 ? "table name " + table + " ambiguous" : "no table " + table;
    const std::size_t length = std::strlen(value);
    if (kind == PrefKind::Header)
        return std::strcmp(value, "0") == 0 || std::strcmp(value, "1") == 0
                   ? ""
                   : "the header setting is one digit 0 or 1";
    // Counts the same columns that setTableDefaults saves, so a line written by it matches in
    // length. An empty value passes only for a table without such columns.
    const auto columns = static_cast<std::size_t>(savedColumnCount(td));
    if (length == 0 && columns > 0)
        return "no column settings";
    const char* allowed = kind == PrefKind::Adjustments  ? "LR"
                          : kind == PrefKind::PrintPrefs ? "01"
                                                         : "0123456789";
    // strspn counts the leading characters from the allowed set, so a smaller number than the
    // length means a foreign one among them.
    if (std::strspn(value, allowed) != length)
        return std::string("column settings are characters of \"") + allowed + "\"";
    // Settings by position fit only the layout they were saved for: with more or fewer columns
    // (another version of the table, a hand-edited line) they would land on other columns.
    if (length != columns)
        return "the table " + std::string(td->name) + " has " + std::to_string(columns) +
               " column" + (columns == 1 ? "" : "s") + ", the line sets " + std::to_string(length);
    return "";
}

// ---------------------------------------------------------------- tables about tables

void TableInfo() {
    // Each row describes one column of the table passed as extra. No increment function is set, so
    // that table stays the row object while the row number selects the column.
    initTable("TableInfo");
    addColumn("TableInfo", makeColumn("Header", "Column header", 80, getColNameString, nullptr));
    addColumn("TableInfo", makeColumn("Abbreviations|Abbrev.", "Possible abbreviations", 80,
                                      getColAbbrevString, nullptr));
    addColumn("TableInfo", makeColumn("Description", "Description of column contents", 80,
                                      getDescString, nullptr));
    addColumn("TableInfo",
              makeColumn("Enabled", "Show if column is enabled", 20, getPPString, nullptr));
    addColumn("TableInfo",
              makeColumn("Blank space|Space|Sp.", "Amount of blank space bordering column", 8,
                         getBlankSpaceString, nullptr));
    addColumn("TableInfo", makeColumn("Position|Pos.", "Show if column is left or right adjusted",
                                      4, getAdjustmentString, nullptr));
}

void TableTable() {
    initTable("Table_of_tables");
    addColumn("Table_of_tables", makeColumn("Name", "Name of table", 40, getNameString, nullptr));
    addColumn("Table_of_tables",
              makeColumn("Maxcols", "Maximum number of columns", 10, getColsString, nullptr));
    addColumn("Table_of_tables",
              makeColumn("Header", "Printed with header", 10, getHeaderString, nullptr));
    // Here a row is a table, and the walk follows the list from the one passed as extra to its
    // end.
    addIncrem("Table_of_tables", nextTableItem);
}

char* getNameString(char* txt, void* row, int) {
    return writeText(txt, tableOf(row)->name);
}

char* getColsString(char* txt, void* row, int) {
    // Prints the columns in use, not the capacity kept in maxcols.
    return txt + std::sprintf(txt, "%d", columnCount(tableOf(row)));
}

char* getHeaderString(char* txt, void* row, int) {
    return writeText(txt, toYN(tableOf(row)->headerReq));
}

char* getColNameString(char* txt, void* row, int lbl) {
    // A row number past the last column gives an empty cell, not null, so the row is still
    // printed.
    ColumnData* cd = columnAt(row, lbl);
    return writeText(txt, cd ? cd->name : "");
}

char* getColAbbrevString(char* txt, void* row, int lbl) {
    ColumnData* cd = columnAt(row, lbl);
    std::string text;
    // The alternatives are joined by commas, as in "Space,Sp."; the name itself is not among them.
    for (char** alt = cd ? cd->alt_hdrs : nullptr; alt && *alt; ++alt)
        text.append(text.empty() ? "" : ",").append(*alt);
    return writeText(txt, text.c_str());
}

char* getDescString(char* txt, void* row, int lbl) {
    ColumnData* cd = columnAt(row, lbl);
    return writeText(txt, cd ? cd->description : "");
}

char* getPPString(char* txt, void* row, int lbl) {
    ColumnData* cd = columnAt(row, lbl);
    return writeText(txt, cd ? toYN(cd->printPref) : "");
}

char* getBlankSpaceString(char* txt, void* row, int lbl) {
    ColumnData* cd = columnAt(row, lbl);
    return cd ? txt + std::sprintf(txt, "%d", cd->space) : writeText(txt, "");
}

char* getAdjustmentString(char* txt, void* row, int lbl) {
    ColumnData* cd = columnAt(row, lbl);
    return cd ? sprintc(txt, cd->adjust) : writeText(txt, "");
}
