#pragma once
// What libenvcat exports. The library is built with hidden visibility: only the record
// classes, the catalog administrator, the dialog classes and the entry functions carry
// ENVCAT_API and appear in its dynamic symbol table. On Windows they are exported from
// envcat.dll (ENVCAT_BUILDING: our own build) and imported by a host that links it.

#if defined(_WIN32) && defined(ENVCAT_BUILDING)
#define ENVCAT_API __declspec(dllexport)
#elif defined(_WIN32)
#define ENVCAT_API __declspec(dllimport)
#else
#define ENVCAT_API __attribute__((visibility("default")))
#endif
