#pragma once

// What a caller may name. Most operations that take a customer, an order, a statement row, a
// card payment or a basket line by number carry no session record, so the numbers are checked
// here against the user whose credentials came with the request, by the rules the
// record-carrying operations follow (caller.h): a dealer his own account, a representative
// the customers assigned to him.

#include "caller.h"
#include "gate.h"
#include "inputs.h"

#include <QSqlDatabase>

#include <optional>
#include <string_view>

namespace Methods {

// True for an operation that names such numbers without a session record: it is answered
// only to a caller with credentials.
bool namesByNumber(std::string_view operation);

// Whether the caller may use every number the call names (inputs decoded by the operation's
// kinds). A number that names nothing is let through: the method answers it as unknown.
std::optional<Refusal> mayName(Store::Database &db, const Caller &caller, std::string_view operation,
                               const Inputs &inputs);

// Whether the caller whose session record this is may use the customer it names, and the
// customer a basket or order call names beside it (403 when not).
std::optional<Refusal> mayUseRecord(Store::Database &db, const Caller &caller, std::string_view operation,
                                    const Protocol::TSonucBilgisi &record, const Inputs &inputs);

} // namespace Methods
