#!/usr/bin/python3
"""Writes a C++ program that refers to every function the installed headers declare
without defining it: the free functions by their addresses, the member functions
(constructors, destructors, static and non-static members, virtual ones called by
their qualified name) from probe functions that are compiled and linked but never run.
Building it against the installed libraries shows whether each declaration links. The
headers are read with clang's own parser (libclang).

Usage: header_addresses.py INCLUDE_DIR OUT.cpp [compiler flags...]
"""
import os
import sys

import clang.cindex as ci

CLASS_KINDS = (ci.CursorKind.CLASS_DECL, ci.CursorKind.STRUCT_DECL)
MEMBER_KINDS = (ci.CursorKind.CXX_METHOD, ci.CursorKind.CONSTRUCTOR, ci.CursorKind.DESTRUCTOR)


def qualified_name(cursor):
    parts = []
    c = cursor
    while c is not None and c.kind != ci.CursorKind.TRANSLATION_UNIT:
        parts.append(c.spelling)
        c = c.semantic_parent
    return "::".join(reversed(parts))


def in_namespace_scope(cursor):
    c = cursor.semantic_parent
    while c is not None and c.kind != ci.CursorKind.TRANSLATION_UNIT:
        if c.kind != ci.CursorKind.NAMESPACE or not c.spelling:
            return False  # a class member, or an anonymous namespace
        c = c.semantic_parent
    return True


def member_class(cursor):
    """The class of a member a program of another project can refer to: a named,
    non-template class whose enclosing classes are named and public, at namespace
    scope; else None. Also whether the member is reached through a derived probe
    (protected)."""
    cls = cursor.semantic_parent
    if cls is None or cls.kind not in CLASS_KINDS or not cls.spelling:
        return None
    c = cls
    while c.semantic_parent is not None and c.semantic_parent.kind in CLASS_KINDS:
        if c.access_specifier != ci.AccessSpecifier.PUBLIC or not c.semantic_parent.spelling:
            return None
        c = c.semantic_parent
    if not in_namespace_scope(c):
        return None
    return cls


def is_deleted(cursor):
    tokens = [t.spelling for t in cursor.get_tokens()]
    return any(a == "=" and b == "delete" for a, b in zip(tokens, tokens[1:]))


def argument_list(cursor):
    """Arguments of the parameters' types made from null pointers: the probe is never
    run, only linked."""
    args = []
    for t in cursor.type.argument_types():
        p = t.get_canonical().spelling
        if "__va_list_tag" in p:
            p = "std::va_list"  # the compiler's own spelling of it does not parse
        args.append("static_cast<std::add_rvalue_reference_t<%s>>(*static_cast<std::remove_reference_t<%s>*>(nullptr))"
                    % (p, p))
    return ", ".join(args)


def main():
    include_dir = os.path.realpath(sys.argv[1])
    out_path = sys.argv[2]
    flags = sys.argv[3:]
    headers = sorted(h for h in os.listdir(include_dir) if h.endswith(".h"))
    source = "".join('#include "%s"\n' % h for h in headers)
    tu = ci.Index.create().parse(
        "all_headers.cpp", args=["-x", "c++", "-std=c++17", "-I" + include_dir] + flags,
        unsaved_files=[("all_headers.cpp", source)])
    errors = [d for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
    for d in errors:
        print("header_addresses: %s" % d, file=sys.stderr)
    if errors:
        return 1
    functions = {}
    probes = {}
    for cursor in tu.cursor.walk_preorder():
        if cursor.kind != ci.CursorKind.FUNCTION_DECL and cursor.kind not in MEMBER_KINDS:
            continue
        loc = cursor.location.file
        if loc is None or os.path.dirname(os.path.realpath(loc.name)) != include_dir:
            continue
        where = "%s:%d" % (os.path.basename(loc.name), cursor.location.line)
        if cursor.kind == ci.CursorKind.FUNCTION_DECL:
            if cursor.linkage != ci.LinkageKind.EXTERNAL or not in_namespace_scope(cursor):
                continue
            # The type in canonical form names every type in full, so the cast picks the
            # declared overload from any scope.
            key = (qualified_name(cursor), cursor.type.get_canonical().spelling)
            functions[key] = where
            continue
        # A member defined in the headers (in its class or inline after it), defaulted
        # there, deleted or pure needs nothing from a library.
        if cursor.is_definition() or cursor.get_definition() is not None:
            continue
        if cursor.is_pure_virtual_method() or cursor.is_default_method() or is_deleted(cursor):
            continue
        if cursor.type.kind == ci.TypeKind.FUNCTIONPROTO and cursor.type.is_function_variadic():
            continue
        cls = member_class(cursor)
        if cls is None or cursor.access_specifier == ci.AccessSpecifier.PRIVATE:
            continue
        if cursor.kind == ci.CursorKind.CONSTRUCTOR and cls.is_abstract_record():
            continue
        name = qualified_name(cls)
        args = argument_list(cursor)
        if cursor.kind == ci.CursorKind.CONSTRUCTOR:
            call = "::new (static_cast<void*>(nullptr)) %s(%s)" % (name, args)
            if cursor.access_specifier == ci.AccessSpecifier.PROTECTED:
                continue  # made by a derived class only; its vtable and callers link it
        elif cursor.kind == ci.CursorKind.DESTRUCTOR:
            call = "static_cast<%s*>(nullptr)->%s::~%s()" % (name, name, cls.spelling)
        elif cursor.is_static_method():
            call = "%s::%s(%s)" % (name, cursor.spelling, args)
        else:
            call = "static_cast<%s*>(nullptr)->%s::%s(%s)" % (name, name, cursor.spelling, args)
        protected = cursor.access_specifier == ci.AccessSpecifier.PROTECTED
        key = (qualified_name(cursor), cursor.type.get_canonical().spelling, cursor.kind.name)
        probes[key] = (where, name, call, protected)
    if not functions or not probes:
        print("header_addresses: no free function or no member function found", file=sys.stderr)
        return 1
    with open(out_path, "w") as out:
        out.write("// Generated by header_addresses.py from %s.\n" % include_dir)
        out.write(source)
        out.write("#include <cstdarg>\n#include <cstdio>\n#include <new>\n#include <type_traits>\n\n")
        out.write("struct Declared { const char* where; void (*address)(); };\n")
        out.write("const Declared kDeclared[] = {\n")
        for (name, ftype), where in sorted(functions.items()):
            out.write('    {"%s %s", reinterpret_cast<void (*)()>(static_cast<std::add_pointer_t<%s>>(&%s))},\n'
                      % (where, name, ftype, name))
        out.write("};\n\n")
        # Each probe is an external function, so it is compiled and its references must
        # link; a protected member is called from a class derived for the purpose.
        out.write("#pragma GCC diagnostic ignored \"-Wnonnull\"\n")
        for i, ((qname, _, _), (where, cls, call, protected)) in enumerate(sorted(probes.items())):
            out.write("// %s %s\n" % (where, qname))
            if protected:
                out.write("struct Probe%d : %s { void Call(); };\nvoid Probe%d::Call() { %s; }\n"
                          % (i, cls, i, call.replace("static_cast<%s*>(nullptr)->" % cls, "this->")))
            else:
                out.write("void Probe%d() { %s; }\n" % (i, call))
        out.write("\nint main()\n{\n"
                  "    for (const Declared& d : kDeclared)\n"
                  "        if (!d.address)\n"
                  "            return std::printf(\"no address: %%s\\n\", d.where), 1;\n"
                  "    std::printf(\"%%zu free functions and %d member functions of the installed \"\n"
                  "                \"headers link\\n\", sizeof kDeclared / sizeof kDeclared[0]);\n"
                  "    return 0;\n}\n" % len(probes))
    return 0


if __name__ == "__main__":
    sys.exit(main())
