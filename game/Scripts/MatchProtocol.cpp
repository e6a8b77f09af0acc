#include "game/Scripts/MatchProtocol.h"

#include <string>
#include <vector>

#include "net/serialize/ByteWriter.h"

namespace match {
namespace {

bool Fail(std::string* why, std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
}

template <class T>
bool HoldsInitial(const ta::net::NetworkVariableBase& variable, const T& initial) {
    const auto* typed = dynamic_cast<const ta::net::NetworkVariable<T>*>(&variable);
    return typed != nullptr && ta::net::SameNetworkValue(typed->Value(), initial);
}

// The type and initial value in one test: a variable of another type fails the cast.
bool TypeAndInitialMatch(const ta::net::NetworkVariableBase& variable, const VariableSpec& row) {
    switch (row.kind) {
        case Kind::Bool:
            return HoldsInitial(variable, row.number != 0);
        case Kind::Int32:
            return HoldsInitial(variable, row.number);
        case Kind::FixedText:
            return HoldsInitial(variable, ta::net::FixedString64Bytes(row.text));
    }
    return false;
}

}  // namespace

bool RegisteredAsSpecified(ta::net::NetworkBehaviour& behaviour, const ClassSpec& spec, std::string* why) {
    if (behaviour.TypeName() != spec.typeName)
        return Fail(why, "type name " + std::string(behaviour.TypeName()) + ", not " + std::string(spec.typeName));
    behaviour.EnsureRegistered();
    const auto& variables = behaviour.Variables();
    if (variables.size() != spec.variables.size())
        return Fail(why, std::to_string(variables.size()) + " variables, not " + std::to_string(spec.variables.size()));
    for (std::size_t i = 0; i < variables.size(); ++i) {
        const VariableSpec& row = spec.variables[i];
        const auto& v = *variables[i];
        const std::string where = std::string(spec.typeName) + " variable " + std::to_string(i) + " ";
        if (v.Name() != row.name) return Fail(why, where + "is " + v.Name() + ", not " + std::string(row.name));
        if (v.WritePermission() != row.write) return Fail(why, where + v.Name() + ": other write permission");
        if (v.ReadPermission() != ta::net::NetworkVariableReadPermission::Everyone)
            return Fail(why, where + v.Name() + ": not read by everyone");
        if (!TypeAndInitialMatch(v, row)) return Fail(why, where + v.Name() + ": other type or initial value");
    }
    for (const CallSpec& row : spec.calls) {
        const ta::net::RemoteCallEntry* call = behaviour.FindRemoteCall(row.id);
        const std::string where = std::string(spec.typeName) + " call " + std::string(row.name) + " ";
        if (call == nullptr) return Fail(why, where + "is not registered under " + std::to_string(row.id));
        if (call->name != row.name) return Fail(why, where + "is registered as " + call->name);
        if (call->direction != row.direction) return Fail(why, where + "goes the other way");
        if (call->requireOwnership != row.ownerOnly) return Fail(why, where + "has another ownership rule");
    }
    return true;
}

}  // namespace match
