#pragma once
// What libenvcat exports. The library is built with hidden visibility: only the record
// classes, the catalog administrator, the dialog classes and the entry functions carry
// ENVCAT_API and appear in its dynamic symbol table.

#define ENVCAT_API __attribute__((visibility("default")))
