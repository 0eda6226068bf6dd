// Moves of the cursor and the indexes of a table.

#include "platform/xbase/table.h"

#include <cctype>

#include "platform/runtime/error.h"

namespace mp::xbase {

// Flushes pending changes before moving. The cached count is re-read only when n exceeds it, so
// records appended elsewhere can still be reached. Any n outside 1..count, 0 included, leaves the
// cursor at the end with bof cleared. A successful load is then placed in the controlling index.
bool Table::doGoTo(uint32_t n) {
    flush();
    m_found = false;
    m_bof = false;
    if (n > m_count) refreshCount();
    if (n < 1 || n > m_count) {
        setEof();
        return false;
    }
    if (!load(n)) return false;
    placeInOrder();
    return true;
}

// After a move by record number or a change of order, the cursor stands in
// the controlling index at the current record's own key, so a skip goes on
// from there.
void Table::placeInOrder() {
    // With natural order (0) or at the end there is no key to stand on. Otherwise the index's own
    // key function recomputes the key from the loaded record.
    if (m_order > 0 && !m_eof) m_indexes[m_order - 1].currentKey = computeKey(m_indexes[m_order - 1]);
}

// In natural order this loads record 1, and an empty table is both bof and eof. Under an index it
// takes the first entry at or after the scope's top and leaves scope checks to positionAt.
bool Table::doGoTop() {
    flush();
    m_found = false;
    if (m_order == 0) {
        refreshCount();
        if (m_count == 0) {
            setEof();
            m_bof = true;
            return false;
        }
        m_bof = false;
        return load(1);
    }
    OpenIndex& ix = m_indexes[m_order - 1];
    // If positioning fails, the comma expression also sets bof and still yields false, so an empty
    // indexed view reads as both bof and eof.
    return positionAt(ix.index->lowerBound(m_scopeTop), true) || (m_bof = true, false);
}

bool Table::doGoBottom() {
    flush();
    m_found = false;
    // Unlike doGoTop, the count is always refreshed here, so the bottom in natural order is the
    // file's present last record.
    refreshCount();
    if (m_order == 0) {
        if (m_count == 0) {
            setEof();
            m_bof = true;
            return false;
        }
        return load(m_count);
    }
    OpenIndex& ix = m_indexes[m_order - 1];
    std::optional<IndexEntry> e;
    // With a bottom scope, the bound is cut or padded to the key size with 0xFF bytes and prev
    // asks for the entry before it at record UINT32_MAX. With key size 8 and scope "AB", the
    // search key is "AB" plus six 0xFF bytes, so the result is the last entry that begins with
    // "AB".
    if (m_scopeBottom.empty()) {
        e = ix.index->last();
    } else {
        std::string top = m_scopeBottom.substr(0, ix.index->keySize());
        top.resize(ix.index->keySize(), '\xFF');
        e = ix.index->prev(top, UINT32_MAX);
    }
    return positionAt(e, false) || (m_bof = true, false);
}

bool Table::inScope(const std::string& key) const {
    // Only each bound's own length of the key is compared. With top "AB", the key "ABZ" is in
    // scope and "AAZ" is not. An empty bound sets no limit on its side.
    if (!m_scopeTop.empty() && key.compare(0, m_scopeTop.size(), m_scopeTop) < 0) return false;
    if (!m_scopeBottom.empty() && key.compare(0, m_scopeBottom.size(), m_scopeBottom) > 0) return false;
    return true;
}

// An index call that gave nothing because it failed, not because there was
// nothing: noted for good (see failed()).
bool Table::lookupFailed(const OpenIndex& ix) {
    // m_failed stays set after this; in this code only closeIndexes clears it.
    if (!ix.index->ok()) m_failed = true;
    return !ix.index->ok();
}

// Makes the index entry `e` current; no entry, or one outside the scope,
// gives the end of the table.
bool Table::positionAt(const std::optional<IndexEntry>& e, bool) {
    // A missing entry is checked against the index's state, so an index error is noted as a
    // failure and not only as the end of the data.
    if (!e) lookupFailed(m_indexes[m_order - 1]);
    if (!e || !inScope(e->key)) {
        refreshCount();
        setEof();
        return false;
    }
    // A record number past the cached count gets one refresh in case the table has grown. If it is
    // still outside 1..count, the index points at no record, and this is raised as corruption.
    if (e->recNo > m_count) refreshCount();
    if (e->recNo < 1 || e->recNo > m_count) {
        raiseCorruption(m_indexes[m_order - 1].index->path(), "seek",
                        "entry for record " + std::to_string(e->recNo) + " beyond the table's " +
                            std::to_string(m_count) + "; re-index the table");
        m_failed = true;
        setEof();
        return false;
    }
    if (!load(e->recNo)) {
        m_failed = true;
        return false;
    }
    // Holding the entry's own key lets the next skip continue from exactly this key and record
    // pair.
    m_indexes[m_order - 1].currentKey = e->key;
    // The other indexes' keys are computed when first needed.
    if (m_indexes.size() == 1) m_keysValid = true;
    return true;
}

bool Table::doSkip(long count) {
    flush();
    m_found = false;
    return m_order == 0 ? skipPhysical(count) : skipIndexed(count);
}

bool Table::skipPhysical(long count) {
    // A skip of 0 re-reads the current record from the file. At the end it gives false without
    // reading.
    if (count == 0) return m_eof ? false : load(recNo());
    if (m_eof && count > 0) return false;
    // Worked in 64 bits so a large count cannot wrap. On record 3 of 10, skip(-5) gives a target
    // of -2: record 1 is loaded, bof is set and the result is false.
    int64_t target = static_cast<int64_t>(recNo()) + count;
    if (target > m_count) refreshCount();
    if (target > static_cast<int64_t>(m_count)) {
        setEof();
        return false;
    }
    if (target < 1) {
        if (m_count == 0) {
            setEof();
            m_bof = true;
            return false;
        }
        load(1);
        m_bof = true;
        return false;
    }
    return load(static_cast<uint32_t>(target));
}

bool Table::skipIndexed(long count) {
    OpenIndex& ix = m_indexes[m_order - 1];
    if (count == 0) return m_eof ? false : load(recNo());
    // Going back from the end first lands on the bottom entry, which counts as one of the steps,
    // hence ++count.
    if (m_eof) {
        if (count > 0) return false;
        if (!goBottom()) return false;
        ++count;
    }
    // When other indexes exist, the controlling key may not match the record, so it is rebuilt
    // from the record before stepping.
    if (!m_keysValid && m_indexes.size() > 1) ix.currentKey = computeKey(ix);
    for (; count > 0; --count) {
        // next gives the entry after the current key and record pair. positionAt turns the end of
        // the index, or leaving the scope, into eof and stops the loop.
        if (!positionAt(ix.index->next(ix.currentKey, recNo()), true)) return false;
    }
    for (; count < 0; ++count) {
        auto e = ix.index->prev(ix.currentKey, recNo());
        // A failed lookup puts the cursor at the end; an empty result that is not a failure is
        // handled as the start.
        if (!e && lookupFailed(ix)) {
            setEof();
            return false;
        }
        if (!e || !inScope(e->key)) {  // before the first key: stay on the first record
            // goTop goes through moved(), so the move listener fires here as well as when the skip
            // ends.
            goTop();
            m_bof = true;
            return false;
        }
        positionAt(e, false);
    }
    return !m_eof;
}

bool Table::doSeek(std::string_view key, bool soft) {
    flush();
    m_found = false;
    if (m_order == 0) {
        raiseUsage(path(), gen::kNoOrder, "seek", "no controlling index");
        return false;
    }
    OpenIndex& ix = m_indexes[m_order - 1];
    // lowerBound gives the first entry at or after the key. Only a match on the sought key, cut to
    // key size, that also lies in scope counts as found. With "AB" sought and "ABC00001" returned,
    // the key is found. With "AC00001" returned, a soft seek stands on that record and gives
    // false, while a hard seek goes to the end.
    auto e = ix.index->lowerBound(key);
    std::string_view want = key.substr(0, ix.index->keySize());
    m_found = e && e->key.compare(0, want.size(), want) == 0 && inScope(e->key);
    const bool failedLookup = !e && lookupFailed(ix);
    // A lookup failure ends at eof even for a soft seek.
    if ((!m_found && !soft) || failedLookup) {
        m_found = false;
        refreshCount();
        setEof();
        m_bof = false;
        return false;
    }
    if (!positionAt(e, true)) {
        m_found = false;
        return false;
    }
    // The record's key is recomputed and compared with the filed key, so an index that no longer
    // matches the data is reported and not trusted.
    const std::string actual = computeKey(ix);
    if (actual != e->key) {
        raiseCorruption(ix.index->path(), "seek",
                        "record " + std::to_string(e->recNo) + " is filed under \"" + e->key + "\", its key is \"" +
                            actual + "\"; re-index the table");
        m_failed = true;
        m_found = false;
        setEof();
        return false;
    }
    return m_found;
}

// ---- indexes -------------------------------------------------------------------

NtxIndex* Table::index(int n) {
    // Indexes are numbered from 1; any other n gives null.
    if (n < 1 || n > indexCount()) return nullptr;
    return m_indexes[n - 1].index.get();
}

void Table::setOrder(int n) {
    flush();
    // An out-of-range n falls back to natural order (0). The cursor stays put and only its key in
    // the new order is set.
    m_order = (n >= 0 && n <= indexCount()) ? n : 0;
    m_keysValid = false;
    placeInOrder();
}

void Table::setScope(std::string top, std::string bottom) {
    // The cursor is not moved; the new bounds take effect from the next move.
    m_scopeTop = std::move(top);
    m_scopeBottom = std::move(bottom);
}

std::vector<KeyFunction> Table::keyFunctions() const {
    std::vector<KeyFunction> keys;
    for (const OpenIndex& ix : m_indexes) keys.push_back(ix.key);
    return keys;
}

void Table::closeIndexes() {
    // Every index is dropped, and with them the failure flag, the order and both scope bounds.
    flush();
    m_indexes.clear();
    m_failed = false;
    m_order = 0;
    m_scopeTop.clear();
    m_scopeBottom.clear();
}

namespace {

// Spaces are removed and letters upper-cased, so "code + name" and "CODE+NAME" compare equal.
std::string comparable(std::string_view expression) {
    std::string out;
    for (char c : expression)
        if (c != ' ') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

bool Table::openIndex(const std::string& path, KeyFunction key, const std::string& expression) {
    flush();
    auto index = NtxIndex::open(tablePath(path, ".NTX"), m_exclusive, m_readOnly);
    if (!index) return false;
    // The key width is measured on a blank record loaded as record 0. The kept bytes and record
    // number are then put back, so the cursor's record is unchanged.
    const std::string kept = m_record.m_bytes;
    const uint32_t keptNo = m_record.m_recNo;
    loadScratch(0, blankRecord());
    const size_t width = key(m_record).size();
    loadScratch(keptNo, kept);
    std::string why;
    // A different width or a different expression is reported as corruption and the index is not
    // added. An empty expression skips the expression check.
    if (static_cast<int>(width) != index->keySize())
        why = "keys of " + std::to_string(index->keySize()) + " bytes, the table's key has " + std::to_string(width);
    else if (!expression.empty() && comparable(expression) != comparable(index->keyExpression()))
        why = "key \"" + index->keyExpression() + "\", the table's key is \"" + expression + "\"";
    if (!why.empty()) {
        raiseCorruption(index->path(), "index", why + "; re-index the table");
        return false;
    }
    m_indexes.push_back(OpenIndex{std::move(index), std::move(key), {}});
    // The first index opened becomes the controlling order only when none is set.
    if (m_order == 0) m_order = 1;
    m_keysValid = false;
    return true;
}

// Reads every record in large slices, computes its key through the table's
// current record (so a key function that reads fields by name sees it), and
// writes the whole tree at once.
bool Table::createIndex(const std::string& path, const std::string& keyExpression, KeyFunction key) {
    flush();
    uint32_t keep = m_eof ? 0 : recNo();
    refreshCount();
    loadScratch(0, blankRecord());
    const size_t keySize = key(m_record).size();
    std::string keys;
    keys.reserve(keySize * m_count);
    const uint64_t rl = m_layout.header.recordLength;
    // About 4 MiB of records per read, and at least one. A record length of 100 gives 41943
    // records per read.
    const uint32_t slice = static_cast<uint32_t>(std::max<uint64_t>(1, (4u << 20) / rl));
    std::string chunk;
    bool ok = true;
    for (uint32_t first = 1; ok && first <= m_count; first += slice) {
        uint32_t n = std::min(slice, m_count - first + 1);
        // rl is 64-bit, so the offset and length are worked in 64 bits.
        IoStatus s = m_file->read(m_layout.header.headerLength + (first - 1) * rl, n * rl, chunk);
        if (!s.ok() || chunk.size() != n * rl) {
            raiseCorruption(this->path(), "index", "records cut short: file truncated");
            ok = false;
            break;
        }
        for (uint32_t i = 0; i < n; ++i) {
            loadScratch(first + i, std::string_view(chunk).substr(i * rl, rl));
            std::string k = key(m_record);
            // Every key is padded with spaces, or cut, to the blank record's key width, so key i
            // starts at i * keySize.
            k.resize(keySize, ' ');
            keys += k;
        }
    }
    std::unique_ptr<NtxIndex> index;
    if (ok) {
        std::vector<BuildEntry> entries(m_count);
        // The entries point into `keys`, which must outlive the build call. Record numbers follow
        // physical order from 1.
        for (uint32_t i = 0; i < m_count; ++i) entries[i] = BuildEntry{keys.data() + i * keySize, i + 1};
        index = NtxIndex::build(tablePath(path, ".NTX"), keyExpression, static_cast<int>(keySize), entries,
                                m_exclusive);
    }
    const bool built = index != nullptr;
    if (built) {
        m_indexes.push_back(OpenIndex{std::move(index), std::move(key), {}});
        // A built index becomes the controlling order at once.
        m_order = indexCount();
    }
    // The old position is restored with goTo, which also fires the move listener. A cursor that
    // was at the end goes back to the end.
    if (keep) goTo(keep);
    else setEof();
    m_keysValid = false;
    return built;
}

}  // namespace mp::xbase

namespace mp::xbase {

// Every move ends here, so relations follow the table whatever moved it.
bool Table::goTo(uint32_t n) { return moved(doGoTo(n)); }
bool Table::goTop() { return moved(doGoTop()); }
bool Table::goBottom() { return moved(doGoBottom()); }

void Table::goPastEnd() {
    // The bottom move skips moved(), so the listener fires once, after the skip past the last
    // record.
    doGoBottom();
    moved(doSkip(1));
}

void Table::goPlace(const Place& place) {
    if (place.pastEnd)
        goPastEnd();
    else
        goTo(place.recNo);
}
bool Table::skip(long count) { return moved(doSkip(count)); }
bool Table::seek(std::string_view key, bool soft) { return moved(doSeek(key, soft)); }

bool Table::moved(bool result) {
    // The listener runs whether or not the move succeeded.
    if (m_moveListener) m_moveListener();
    return result;
}

}  // namespace mp::xbase
