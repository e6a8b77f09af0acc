/*
 * Turns the rows of the match table into the framework's own class description and compares a
 * behaviour's actual registration with it. RegisteredAsSpecified drives the check: it describes
 * the live behaviour, builds the wanted table from the spec, then compares type name, variables,
 * calls and last the initial values, stopping at the first difference. The comparisons rest on
 * order: variables are matched by place, calls after sorting by id. DeclareMatchClasses stands
 * apart from this and hands the class types to a manager.
 */
#include "game/Scripts/MatchProtocol.h"

#include <algorithm>
#include <string>

#include "game/Scripts/GameManager.h"
#include "game/Scripts/Player/FX.h"
#include "game/Scripts/Player/PlayerMovements.h"
#include "game/Scripts/UI/Runtime/PingerScript.h"
#include "game/Scripts/UI/Runtime/RuntimeMenu.h"
#include "net/manager/NetworkManager.h"

namespace match {
namespace {

using ta::net::NetworkClassTable;

// The names come from the same C++ types that KindType maps to, so this switch and KindType must
// change together.
std::string EncodingOf(Kind kind) {
    switch (kind) {
        case Kind::Bool:
            return ta::net::WireTypeName<bool>();
        case Kind::Int32:
            return ta::net::WireTypeName<std::int32_t>();
        case Kind::FixedText:
            return ta::net::WireTypeName<ta::net::FixedString64Bytes>();
    }
    return {};
}

std::string EncodingOf(Field field) {
    switch (field) {
        case Field::Float:
            return ta::net::WireTypeName<float>();
        case Field::Vector3:
            return ta::net::WireTypeName<ta::Vector3>();
        case Field::Double:
            return ta::net::WireTypeName<double>();
        case Field::ClientId:
            return ta::net::WireTypeName<std::uint64_t>();
    }
    return {};
}

// The result is false in every case, so a check can return it directly; a null why drops the text.
bool Fail(std::string* why, std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
}

template <class T>
bool HoldsInitial(const ta::net::NetworkVariableBase& variable, const T& initial) {
    // The cast also checks the value type: a variable of another T gives null and counts as a
    // difference.
    const auto* typed = dynamic_cast<const ta::net::NetworkVariable<T>*>(&variable);
    return typed != nullptr && ta::net::SameNetworkValue(typed->Value(), initial);
}

bool HoldsInitial(const ta::net::NetworkVariableBase& variable, const VariableSpec& row) {
    switch (row.kind) {
        case Kind::Bool:
            // Comparing with 0 makes T a bool; passing row.number itself would look for a 32-bit
            // integer variable and fail for each Bool row.
            return HoldsInitial(variable, row.number != 0);
        case Kind::Int32:
            return HoldsInitial(variable, row.number);
        case Kind::FixedText:
            return HoldsInitial(variable, ta::net::FixedString64Bytes(row.text));
    }
    return false;
}

// The place of a variable is part of the agreement, so two swapped variables fail on their names
// even when both are present.
bool SameVariables(const NetworkClassTable& want, const NetworkClassTable& got, std::string* why) {
    if (got.variables.size() != want.variables.size())
        return Fail(why, std::to_string(got.variables.size()) + " variables, not " +
                             std::to_string(want.variables.size()));
    for (std::size_t i = 0; i < want.variables.size(); ++i) {
        const auto& w = want.variables[i];
        const auto& g = got.variables[i];
        const std::string where = want.typeName + " variable " + std::to_string(i) + " ";
        if (g.name != w.name) return Fail(why, where + "is " + g.name + ", not " + w.name);
        if (g.type != w.type) return Fail(why, where + g.name + " is encoded as " + g.type + ", not " + w.type);
        if (g.read != w.read || g.write != w.write) return Fail(why, where + g.name + ": other permissions");
    }
    return true;
}

// With both lists in id order a wrong id shows as a mismatch by place. If FireServerRPC were
// registered under 4000000000 it would sort after FireClientRPC (3942943694), and place 0 would
// report it as not registered under 2523973414.
bool SameCalls(const NetworkClassTable& want, const NetworkClassTable& got, std::string* why) {
    if (got.calls.size() != want.calls.size())
        return Fail(why, std::to_string(got.calls.size()) + " calls, not " + std::to_string(want.calls.size()));
    for (std::size_t i = 0; i < want.calls.size(); ++i) {  // both sorted by id
        const auto& w = want.calls[i];
        const auto& g = got.calls[i];
        const std::string where = want.typeName + " call " + w.name + " ";
        if (g.id != w.id) return Fail(why, where + "is not registered under " + std::to_string(w.id));
        if (g.name != w.name) return Fail(why, where + "is registered as " + g.name);
        if (g.direction != w.direction) return Fail(why, where + "goes the other way");
        if (g.requireOwnership != w.requireOwnership) return Fail(why, where + "has another ownership rule");
        if (g.fields != w.fields) return Fail(why, where + "carries (" + g.fields + "), not (" + w.fields + ")");
    }
    return true;
}

}  // namespace

NetworkClassTable ToNetworkClassTable(const ClassSpec& spec) {
    NetworkClassTable table;
    table.typeName = std::string(spec.typeName);
    for (const VariableSpec& v : spec.variables)
        table.variables.push_back(
            {std::string(v.name), EncodingOf(v.kind), ta::net::NetworkVariableReadPermission::Everyone, v.write});
    for (const CallSpec& c : spec.calls) {
        std::string fields;
        // Encodings are joined in payload order, so FireClientRPC yields vector, vector, client
        // id; a call without fields yields empty text.
        for (const FieldSpec& f : c.Fields()) fields += (fields.empty() ? "" : ", ") + EncodingOf(f.kind);
        table.calls.push_back({std::string(c.name), c.id, c.direction, c.ownerOnly, fields});
    }
    // The rows are written in reading order, not id order: GameManager's first row has id
    // 569222762, but 103474210 and 533100152 must come before it for SameCalls to line up.
    std::sort(table.calls.begin(), table.calls.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return table;
}

bool RegisteredAsSpecified(ta::net::NetworkBehaviour& behaviour, const ClassSpec& spec, std::string* why) {
    const NetworkClassTable got = ta::net::DescribeNetworkClass(behaviour);
    const NetworkClassTable want = ToNetworkClassTable(spec);
    if (got.typeName != want.typeName) return Fail(why, "type name " + got.typeName + ", not " + want.typeName);
    if (!got.errors.empty()) return Fail(why, got.errors.front());
    if (!SameVariables(want, got, why) || !SameCalls(want, got, why)) return false;
    const auto& variables = behaviour.Variables();
    // Must follow SameVariables, which has compared the counts, because i also indexes the spec's
    // rows.
    for (std::size_t i = 0; i < variables.size(); ++i)
        if (!HoldsInitial(*variables[i], spec.variables[i]))
            return Fail(why, want.typeName + " variable " + variables[i]->Name() + ": other initial value");
    return true;
}

// This list is written out by hand, so a class added to kClasses needs its own line here to be
// declared.
void DeclareMatchClasses(ta::net::NetworkManager& manager) {
    manager.AddNetworkClass<GameManager>();
    manager.AddNetworkClass<PlayerMovements>();
    manager.AddNetworkClass<FX>();
    manager.AddNetworkClass<RuntimeMenu>();
    manager.AddNetworkClass<PingerScript>();
}

}  // namespace match
