#pragma once

// Weighing accuracy: how close each material's actual weights came to their
// targets over a period, and whether each weighing stayed within the plant's
// tolerance. A weighing is one slot of one batch: the batch is not marked
// deleted, the slot's target is above 0, and the slot has been weighed (the
// batch's status is "2" or the slot's actual weight is not 0). The material
// is the raw-material code the line copied from its formula for that slot.
//
// Tolerances live in MAIN.INI, section "Tolerance": "Default" (per cent of the
// target, 2 when absent), "MinKg" (the smallest allowance in kilograms, 0.5
// when absent) and one key per material code with its own per cent. The
// program reads them and never writes them.

#include <map>
#include <string>
#include <vector>

#include "platform/runtime/date.h"

namespace mp::accuracy {

struct Tolerances {
    double defaultPercent = 2;
    double minKg = 0.5;
    std::map<std::string, double> percentByMaterial;  // trimmed, upper-case codes

    double percentFor(const std::string& material) const;
    // The allowed deviation of one weighing: the material's per cent of the
    // target, never less than minKg.
    double allowanceKg(const std::string& material, double target) const;
};

// Section "Tolerance" of the file at `iniPath`; a value that is not a number
// or is negative keeps the default and is named in `problems`.
Tolerances readTolerances(const std::string& iniPath, std::vector<std::string>* problems = nullptr);

struct Query {
    Date from, to;        // empty: no limit on that side (the weighing's date)
    std::string formula;  // empty: every formula
    std::string order;    // empty: every order; else the order number or key
};

struct Weighing {
    Date date;            // of the weighing, as the batch records it
    std::string time;
    std::string orderNumber, lineKey, item;
    std::string formula, material;  // trimmed codes
    int slot = 0;         // 1..8
    double target = 0, actual = 0;
    double error() const { return actual - target; }
};

// Figures over a set of weighings (one material, or one slot of one formula).
struct Figures {
    std::string material;
    std::string formula;  // with `slot`, only for the per-slot rows
    int slot = 0;
    long weighings = 0;
    double targetKg = 0, actualKg = 0;
    double meanErrorKg = 0;
    double meanErrorPercent = 0;  // mean of each weighing's error / target x 100
    double sdKg = 0;              // sample standard deviation of the error (0 for one weighing)
    double maxErrorKg = 0;        // the error of largest size, with its sign
    double withinPercent = 0;     // share of weighings within tolerance
};

struct Result {
    std::vector<Figures> byMaterial;  // by material code
    std::vector<Figures> bySlot;      // by formula code, then slot
    std::vector<Weighing> weighings;  // in the index order of the batches
};

enum class Outcome { Done, NoTables, OrderNotFound, Damaged };

// Reads the weighings the query selects from the production tables, which
// must be open (WDATA, DETAIL, BATCHING with their indexes), in index order
// and without taking any lock.
Outcome collect(const Query& q, std::vector<Weighing>& out);

// The figures of a list of weighings.
Result summarise(std::vector<Weighing> weighings, const Tolerances& tolerances);

// Whether one weighing is within its tolerance.
bool within(const Weighing& w, const Tolerances& tolerances);

// The CSV form for a spreadsheet: the header row
// material,weighings,target_kg,actual_kg,mean_error_kg,mean_error_pct,sd_kg,max_error_kg,within_pct
// then one row per material (texts in code page 874, as the tables hold them).
std::string csv(const std::vector<Figures>& rows);

}  // namespace mp::accuracy
