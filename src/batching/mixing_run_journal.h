#pragma once

// The deliveries a mixing run has begun and not yet recorded, kept in a small
// file in the work folder (one per order line) that is written through to the
// disk before the plant is told to deliver. A run that resumes a line finds
// there the slots whose material was on its way when the program ended: the
// program cannot know how much of it reached the mixer, and says so.
//
// The file holds one line "slot batch" per delivery under way, with CR LF.

#include <string>
#include <utility>
#include <vector>

namespace mp {

class DeliveryJournal {
public:
    DeliveryJournal() = default;  // keeps nothing
    explicit DeliveryJournal(std::string path);

    // The deliveries under way as the file holds them: (slot, batch), in
    // slot order. Empty when there is no file.
    std::vector<std::pair<int, int>> pending() const;
    // Slot `slot` begins to deliver batch `batch`. False when the file could
    // not be written through to the disk.
    bool begin(int slot, int batch);
    // The slot's delivery is recorded. False when the file could not be written.
    bool end(int slot);
    // Forgets every delivery (the operator has been told). False on a write failure.
    bool clear();
    const std::string& path() const { return m_path; }

private:
    bool save(const std::vector<std::pair<int, int>>& entries) const;

    std::string m_path;
};

// The journal of the line whose line key (INDENT2) is `lineKey2`, in the work
// folder `workFolder` (CDRV4): "RUN_" followed by the key and ".TXT".
std::string deliveryJournalPath(const std::string& workFolder, const std::string& lineKey2);

}  // namespace mp
