#pragma once
// Reading the material a browser selects. No window code: the browser turns the status
// into its message.

#include "CQVTimbering.h"

namespace envcat
{
enum class MaterialReadStatus
{
    Read,
    Gone,          // no material has the id (another user deleted it)
    DatabaseError, // the material could not be read
};

// Reads the material with this id into `material`; when it cannot be read, `material`
// is left as it was and the status tells whether it is gone or the read failed.
MaterialReadStatus ReadMaterial(int id, CQVTimbering& material);
} // namespace envcat
