#pragma once
// The host's folders. The demo-picture folder comes from the setting
// [Paths] WallBmpDir, default <data dir>/WallBmp; it always ends with '/'.

#include "CString.h"

class CQVDataDir
{
public:
    virtual ~CQVDataDir() = default;
    CString GetWallBmpDir() const;
};

class CQVEnviroment : public CQVDataDir
{
public:
    static CQVEnviroment* GetEnviroment();
};
