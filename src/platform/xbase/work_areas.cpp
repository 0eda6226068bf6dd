/*
 * Keeps the numbered work areas, each owning one open table under an upper-case alias, and which
 * one is selected. Opening adopts a table into the first free area and installs a move listener on
 * it. From then on, every move of that table calls follow for its area. follow seeks each related
 * child on a key computed from the parent's record, and the child's own moves pass on to its
 * children. Closing an area drops each relation that names it.
 */
#include "platform/xbase/work_areas.h"

#include <cctype>

#include "platform/runtime/error.h"
#include "platform/runtime/files.h"
#include "platform/runtime/text.h"

namespace mp::xbase {
namespace {

std::string defaultAlias(const std::string& path) {
    // The alias is the last path component up to its first dot, so "data/CUST.DBF" gives "CUST".
    std::string p = nativePath(path);
    size_t slash = p.find_last_of('/');
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

// One extra slot lets area numbers index the vector directly from 1; slot 0 is never filled by
// adopt.
WorkAreas::WorkAreas() : m_areas(kMaxAreas + 1) {}

// Closing every table first means no move listener holding this object is left behind.
WorkAreas::~WorkAreas() { closeAll(); }

int WorkAreas::freeArea() const {
    for (int i = 1; i <= kMaxAreas; ++i)
        if (!m_areas[i].table) return i;
    return 0;
}

int WorkAreas::areaOf(std::string_view alias) const {
    std::string a = upper(alias);
    for (int i = 1; i <= kMaxAreas; ++i)
        if (m_areas[i].table && m_areas[i].alias == a) return i;
    return 0;
}

int WorkAreas::open(const std::string& path, std::string alias, OpenOptions options) {
    if (alias.empty()) alias = defaultAlias(path);
    // Opening under an alias already in use closes that table first, so the new one replaces it.
    close(alias);
    auto table = Table::open(path, options);
    if (!table) return 0;
    return adopt(std::move(table), alias);
}

int WorkAreas::adopt(std::unique_ptr<Table> table, std::string alias) {
    if (areaOf(alias)) {
        raiseUsage(table->path(), gen::kDuplicateAlias, "open", "alias " + alias + " in use");
        return 0;
    }
    int area = freeArea();
    if (area == 0) {
        raiseUsage(table->path(), gen::kLimit, "open", "no free work area");
        return 0;
    }
    m_areas[area].table = std::move(table);
    m_areas[area].alias = upper(alias);
    installListener(area);
    m_selected = area;
    return area;
}

void WorkAreas::installListener(int area) {
    // The listener captures the area number, so it keeps working on whatever table is in that
    // slot.
    m_areas[area].table->setMoveListener([this, area] { follow(area); });
}

bool WorkAreas::select(std::string_view alias) {
    int area = areaOf(alias);
    if (area == 0) return false;
    m_selected = area;
    return true;
}

// An empty area can be selected; current() then gives null.
bool WorkAreas::select(int area) {
    if (area < 1 || area > kMaxAreas) return false;
    m_selected = area;
    return true;
}

Table* WorkAreas::current() const { return m_areas[m_selected].table.get(); }

Table* WorkAreas::table(std::string_view alias) const {
    int area = areaOf(alias);
    return area ? m_areas[area].table.get() : nullptr;
}

std::string WorkAreas::aliasOf(int area) const {
    if (area < 1 || area > kMaxAreas || !m_areas[area].table) return {};
    return m_areas[area].alias;
}

void WorkAreas::close(std::string_view alias) { closeArea(areaOf(alias)); }

void WorkAreas::closeArea(int area) {
    if (area < 1 || area > kMaxAreas || !m_areas[area].table) return;
    // Relations to or from the area are removed before its table is destroyed.
    std::vector<Relation> kept;
    for (Relation& r : m_relations)
        if (r.parent != area && r.child != area) kept.push_back(std::move(r));
    m_relations = std::move(kept);
    m_areas[area].table.reset();
    m_areas[area].alias.clear();
}

void WorkAreas::closeAll() {
    m_relations.clear();
    for (int i = 1; i <= kMaxAreas; ++i) closeArea(i);
    // Selection returns to area 1.
    m_selected = 1;
}

bool WorkAreas::setRelation(std::string_view parent, std::string_view child, KeyFunction parentKey,
                            std::string expression) {
    int p = areaOf(parent), c = areaOf(child);
    if (!p || !c) return false;
    // follow positions the child by seek, which needs a controlling index.
    if (m_areas[c].table->order() == 0) {
        raiseUsage(m_areas[c].table->path(), gen::kNoOrder, "relation", "child table has no index");
        return false;
    }
    m_relations.push_back(Relation{p, c, std::move(parentKey), std::move(expression)});
    // The child is brought to the parent's current record at once.
    follow(p);
    return true;
}

void WorkAreas::clearRelations(std::string_view parent) {
    int p = areaOf(parent);
    std::vector<Relation> kept;
    for (Relation& r : m_relations)
        if (r.parent != p) kept.push_back(std::move(r));
    m_relations = std::move(kept);
}

void WorkAreas::follow(int parent) {
    // The depth counter caps nested follow calls at kMaxAreas + 1 levels, so a cycle of relations
    // such as A to B to A stops instead of recursing without end.
    if (m_following > kMaxAreas) return;
    ++m_following;
    for (size_t i = 0; i < m_relations.size(); ++i) {
        const Relation& r = m_relations[i];
        if (r.parent != parent) continue;
        Table* p = m_areas[r.parent].table.get();
        Table* c = m_areas[r.child].table.get();
        if (p->eof()) {
            // Record 0 is outside the table, so goTo leaves the child at its end.
            c->goTo(0);  // the end of the child table
            continue;
        }
        c->seek(r.key(p->record()));
    }
    --m_following;
}

std::optional<Value> WorkAreas::field(std::string_view alias, std::string_view name) const {
    // An empty alias means the selected area. An unknown alias or field gives no value.
    const Table* t = alias.empty() ? current() : table(alias);
    if (!t) return std::nullopt;
    int i = t->fieldIndex(name);
    if (i < 0) return std::nullopt;
    return t->value(i);
}

bool WorkAreas::hasAlias(std::string_view alias) const { return areaOf(alias) != 0; }

bool WorkAreas::assignField(std::string_view alias, std::string_view name, const Value& v) {
    Table* t = alias.empty() ? current() : table(alias);
    if (!t || t->fieldIndex(name) < 0) return false;
    return t->setValue(name, v);
}

}  // namespace mp::xbase
