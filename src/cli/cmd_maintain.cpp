// mixplant-cli maintain: the file maintenance of the menu without its
// dialogs. Re-indexing (area 9, level 1), backups (area 10, level 3), the
// purge (area 11, level 3) and restores (area 12, level 3), as the menu
// entries guard them. Questions take --yes, else their default No.

#include <array>
#include <map>

#include "cli/login.h"
#include "cli/production_support.h"
#include "maintenance/file_maintenance.h"
#include "platform/runtime/cp874.h"

namespace mp::cli {
namespace {

using maintenance::StepOutcome;

const char* kUsage =
    "maintain reindex [TABLE...] | backup production NAME --from D --to D | backup codes |\n"
    "           purge --from D --to D | restore production NAME | restore codes\n"
    "           file maintenance: re-index (also removes marked records), backups, purge by date, restores";

int usage(const std::string& why) {
    err("mixplant-cli: maintain: " + why + "\nusage: mixplant-cli " + kUsage + "\n");
    return 2;
}

// Exit status of a run of steps: 0 when every step did its work or was
// declined, 1 when one found no file or could not open its table, 3 when
// one failed with a run-time error.
int statusOf(const std::vector<StepOutcome>& outcomes) {
    int status = 0;
    for (StepOutcome o : outcomes) {
        if (o == StepOutcome::Failed) return 3;
        if (o == StepOutcome::Missing || o == StepOutcome::CannotOpen) status = 1;
    }
    return status;
}

// Gives true only when both --from and --to are present and both parse as dates; otherwise false,
// and the caller answers with usage.
bool readRange(const Options& o, Date& from, Date& to) {
    if (!o.has("from") || !o.has("to")) return false;
    return parseDate(o.value("from"), from) && parseDate(o.value("to"), to);
}

int reindex(Context& ctx, const std::vector<std::string>& tables) {
    // One box per row of the re-index dialog, indexed by the row's box number less one; with no
    // table names given, every box is ticked.
    std::array<bool, 7> ticked{};
    if (tables.empty()) ticked.fill(true);
    for (const std::string& name : tables) {
        bool known = false;
        for (const maintenance::ReindexRow& r : maintenance::reindexRows()) {
            // Upper-cases both names before comparing, so "wdata" matches the table WDATA.
            std::string a = name, b = r.table;
            for (char& c : a) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            for (char& c : b) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // Ticks the row's box and marks the name as known; a name matching several rows ticks
            // every one of them.
            if (a == b) known = ticked[r.box - 1] = true;
        }
        // An unknown name ends the command with status 2 before any login is asked.
        if (!known) return usage("no table " + name + " to re-index (WDATA, DETAIL, BATCHING and the code tables)");
    }
    // Login comes only after every name is checked, so a usage error never prompts for it.
    if (!cliLogin(ctx, rights::kReindex)) return 1;
    int status = 0;
    const auto outcomes = maintenance::FGINDEX2(ticked, [](const std::string& text) { out(text + "\n"); });
    // A Failed outcome returns 3 at once, so a later InUse or Missing cannot lower it; InUse or
    // Missing alone gives 1.
    for (maintenance::ReindexOutcome o : outcomes) {
        if (o == maintenance::ReindexOutcome::Failed) return 3;
        if (o == maintenance::ReindexOutcome::InUse || o == maintenance::ReindexOutcome::Missing) status = 1;
    }
    return status;
}

int runMaintain(Context& ctx) {
    Options o;
    if (!parseOptions("maintain", ctx.args, {}, {"from", "to"}, o)) return 2;
    const std::vector<std::string>& w = o.words;
    if (w.empty()) return usage("say what to do");
    // The words after "reindex" are the table names to re-index.
    if (w[0] == "reindex") return reindex(ctx, {w.begin() + 1, w.end()});
    // Backup and restore need "production" or "codes" as their second word; any other verb that
    // has one falls through to the last usage line.
    if (w.size() < 2 || (w[1] != "production" && w[1] != "codes")) return usage("backup and restore take production or codes");
    const bool production = w[1] == "production";
    if (w[0] == "backup" || w[0] == "restore") {
        // Production takes exactly three words and codes exactly two: "backup codes X" has three
        // words without production, so it is refused.
        if (production != (w.size() == 3)) return usage(production ? "give the backup's NAME" : "codes take no name");
        if (production && !maintenance::validBackupName(w[2]))
            return usage("a backup name is not empty and has no point");
        // "ABCDEFGH" has 8 characters and is refused; "ABCDEFG" is accepted.
        if (production && w[2].size() > 7) return usage("a backup name has at most 7 characters");
    }
    Date from, to;
    if (w[0] == "backup") {
        // Only a production backup reads a date range; the codes backup leaves from and to unset.
        if (production && !readRange(o, from, to)) return usage("backup production needs --from and --to dates dd/mm/yyyy");
        if (!cliLogin(ctx, rights::kBackup)) return 1;
        return statusOf(production ? maintenance::backupProduction(w[2], from, to) : maintenance::backupCodes());
    }
    if (w[0] == "restore") {
        if (!cliLogin(ctx, rights::kRestore)) return 1;
        return statusOf(production ? maintenance::restoreProduction(w[2]) : maintenance::restoreCodes());
    }
    return usage("no maintenance " + w[0]);
}

int runPurge(Context& ctx, const Options& o) {
    Date from, to;
    // The first word is "purge" itself, so any further word is refused.
    if (!o.words.empty() && o.words.size() != 1) return usage("purge takes only --from and --to");
    if (!readRange(o, from, to)) return usage("purge needs --from and --to dates dd/mm/yyyy");
    if (!cliLogin(ctx, rights::kPurge)) return 1;
    // Declining the question ends the command with status 0, and nothing is purged.
    if (!maintenance::confirmPurge()) return 0;
    return statusOf(maintenance::purgeProduction(from, to));
}

int runMaintainOrPurge(Context& ctx) {
    Options o;
    if (!parseOptions("maintain", ctx.args, {}, {"from", "to"}, o)) return 2;
    // Purge is sent on before runMaintain, whose check for production or codes would refuse it.
    if (!o.words.empty() && o.words[0] == "purge") return runPurge(ctx, o);
    return runMaintain(ctx);
}

Registrar reg{"maintain", kUsage, &runMaintainOrPurge};

}  // namespace
}  // namespace mp::cli
