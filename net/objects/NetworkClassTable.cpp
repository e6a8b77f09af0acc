#include "net/objects/NetworkClassTable.h"

#include <algorithm>

#include "net/wire/Protocol.h"

namespace ta::net {

NetworkClassTable DescribeNetworkClass(NetworkBehaviour& behaviour) {
    NetworkClassTable table;
    table.typeName = std::string(behaviour.TypeName());
    behaviour.EnsureRegistered(&table.errors);
    for (const NetworkVariableBase* v : behaviour.Variables())
        table.variables.push_back({v->Name(), v->WireType(), v->ReadPermission(), v->WritePermission()});
    for (const RemoteCallEntry& c : behaviour.RemoteCalls())
        table.calls.push_back(
            {c.name, c.id, c.direction, c.requireOwnership, c.fieldTypes != nullptr ? c.fieldTypes() : std::string()});
    std::sort(table.calls.begin(), table.calls.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return table;
}

void NetworkClassTable::AddTo(ProtocolHash& hash) const {
    hash.Add("class").Add(typeName);
    hash.Add("variables").Add(static_cast<std::uint64_t>(variables.size()));
    for (const Variable& v : variables)
        hash.Add(v.name).Add(v.type).Add(static_cast<std::uint64_t>(v.read)).Add(static_cast<std::uint64_t>(v.write));
    hash.Add("calls").Add(static_cast<std::uint64_t>(calls.size()));
    for (const Call& c : calls)
        hash.Add(c.name)
            .Add(static_cast<std::uint64_t>(c.id))
            .Add(static_cast<std::uint64_t>(c.direction))
            .Add(static_cast<std::uint64_t>(c.requireOwnership))
            .Add(c.fields);
}

}  // namespace ta::net
