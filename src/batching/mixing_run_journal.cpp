/*
 * Keeps the deliveries under way as "slot batch" lines in one file. begin and end each read the
 * whole file through pending, change that slot's entry and write everything back through save.
 * save deletes the file when no entry is left and otherwise replaces it durably. An empty path
 * makes every call succeed without touching a file.
 */
#include "batching/mixing_run_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

#include "platform/runtime/files.h"

namespace mp {
namespace {

// Writes `bytes` to `path` through a new file renamed over the old one, each
// written through to the disk, so the journal is either the old or the new.
bool writeDurably(const std::string& path, const std::string& bytes) {
    // The bytes go to a sibling file first, so a crash mid-write leaves the old journal whole; on
    // any failure the sibling is removed and the old file stays.
    const std::string temporary = path + ".NEW";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A zero or failed write ends the loop short, so `written` turns false below.
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    const bool written = done == bytes.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    // With no '/' in the path, find_last_of gives npos, npos + 1 wraps to 0 and the folder is
    // empty, so "." is synced.
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);  // the rename itself reaches the disk
        ::close(dir);
    }
    return true;
}

}  // namespace

DeliveryJournal::DeliveryJournal(std::string path) : m_path(std::move(path)) {}

std::vector<std::pair<int, int>> DeliveryJournal::pending() const {
    std::vector<std::pair<int, int>> entries;
    std::string text;
    if (m_path.empty() || !readFile(m_path, text)) return entries;
    std::istringstream in(text);
    int slot = 0, batch = 0;
    // Reading stops at the first pair that does not parse; pairs outside slots 1 to 8 or with a
    // batch below 1 are dropped.
    while (in >> slot >> batch)
        if (slot >= 1 && slot <= 8 && batch >= 1) entries.emplace_back(slot, batch);
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool DeliveryJournal::save(const std::vector<std::pair<int, int>>& entries) const {
    std::string text;
    for (const auto& [slot, batch] : entries) text += std::to_string(slot) + " " + std::to_string(batch) + "\r\n";
    // Succeeds when the file was removed or was already absent.
    if (text.empty()) return std::remove(m_path.c_str()) == 0 || !fileExists(m_path);
    return writeDurably(m_path, text);
}

bool DeliveryJournal::begin(int slot, int batch) {
    if (m_path.empty()) return true;
    auto entries = pending();
    // A slot holds at most one entry, so a new batch replaces its old one.
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == slot; }),
                  entries.end());
    entries.emplace_back(slot, batch);
    std::sort(entries.begin(), entries.end());
    return save(entries);
}

bool DeliveryJournal::end(int slot) {
    if (m_path.empty()) return true;
    auto entries = pending();
    const size_t before = entries.size();
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == slot; }),
                  entries.end());
    // When nothing was removed, nothing is written.
    return entries.size() == before || save(entries);
}

bool DeliveryJournal::clear() { return m_path.empty() || save({}); }

std::string deliveryJournalPath(const std::string& workFolder, const std::string& lineKey2) {
    std::string key;
    // Only the letters and digits of the key reach the file name.
    for (char c : lineKey2)
        if (std::isalnum(static_cast<unsigned char>(c))) key += c;
    return nativePath(workFolder + "RUN_" + key + ".TXT");
}

}  // namespace mp
