#pragma once
// The object bases of the host's data objects. They carry no state; they exist so that
// material, layer and wall objects share the host's class hierarchy and can be deleted
// through a base pointer.

class CQVObject
{
public:
    virtual ~CQVObject() = default;
};

// Base of the data objects that are stored in, or read from, the catalog database.
class CQVDBObject : public CQVObject
{
public:
    ~CQVDBObject() override = default;
};
