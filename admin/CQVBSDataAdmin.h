#pragma once
// The catalog administrator: the in-memory trees of both catalogs with their
// look-ups, the cascading deletes with the material reference check, the demo-picture
// paths, and the wall data of all constructions of a type.

#include "CQVArray.h"
#include "CQVBSCategory.h"
#include "CQVBSCode.h"
#include "CQVBSType.h"
#include "CQVBoundingStructure.h"
#include "CQVCrXs.h"
#include "CQVTimbering.h"
#include "CQVTimberingType.h"
#include "CQVWallData.h"
#include "CString.h"
#include "EnvcatApi.h"

#include <functional>
#include <map>
#include <vector>

class ENVCAT_API CQVBSDataAdmin
{
public:
    // A node of the bounding-structure tree: root, category or type.
    struct tagBSNode
    {
        CString Name;
        int Expand = 0; // 1: shown expanded
        int Id = -1;    // row ID; -1 for the root
        tagBSNode* Parent = nullptr;
        std::vector<tagBSNode*> Children; // owned, in insertion order
    };
    // A node of the material tree: root, material type or material.
    struct tagTimbNode
    {
        CString Name;
        int Expand = 0;
        int Id = -1;
        tagTimbNode* Parent = nullptr;
        std::vector<tagTimbNode*> Children;
    };

    CQVBSDataAdmin() = default;
    virtual ~CQVBSDataAdmin();
    CQVBSDataAdmin(const CQVBSDataAdmin&) = delete;
    CQVBSDataAdmin& operator=(const CQVBSDataAdmin&) = delete;

    // The tree root: built on first demand; bRefresh nonzero re-reads the database
    // (every node pointer of the old tree becomes invalid). Never null.
    virtual tagBSNode* GetBSNodes(int bRefresh);
    virtual tagTimbNode* GetTimbNodes(int bRefresh);

    // Look-ups by name or id (names byte for byte); the first match wins.
    tagBSNode* FindBSDLNode(CQVBSCategory& category);
    tagBSNode* FindBSTNode(CQVBSCategory& category, CQVBSType& type);
    tagBSNode* FindBSCNode(CQVBSCategory& category, CQVBSType& type, CQVBSCode& code);
    // Look-ups by name only.
    tagTimbNode* FindTimbTypeNode(tagTimbNode& key);
    tagTimbNode* FindTimbNode(tagTimbNode& typeKey, tagTimbNode& key);

    void Release();

    // Deletes a construction and its composition rows in one transaction. 0 = done;
    // 1 = failed, nothing deleted, message holds the text that was shown.
    int DeleteBSCode(CQVBSCode& code, CString& message);
    // Deletes a type, its constructions and their compositions in one transaction.
    // 1 = done; 0 = failed, nothing deleted (the message was shown).
    int DeleteBSType(CQVBSType& type);
    // Deletes a material unless a composition uses it: 0 deleted; 1 the delete
    // failed; 2 the reference query failed; 3 reading the using construction failed;
    // 4 reading its type failed; 5 in use.
    int DeleteTimbering(CQVTimbering& material, CString& message);
    // Deletes a material type that has no materials in the database: 1 = deleted;
    // 0 = refused (the type still has materials) or failed, with the message shown.
    int DeleteTimberingType(CQVTimberingType& type);

    // Picture paths: <folder><type>/<name>.jpg and <folder><type>.jpg. In the names
    // "%", "/" and "\" become "%25", "%2F" and "%5C", and a name that is "." or ".."
    // as a whole becomes "%2E" or "%2E%2E": different names never share a file and a
    // path never leaves the picture folder.
    CString GetBSDemoBMPPath(CQVBSType& type, CQVBSCode& code);
    CString GetBSTDemoBMPPath(CQVBSType& type);

    // Fills structure with the composition row of that construction (reset, ID 0,
    // when it has none). 1 when read (or there is no row); 0 when the query or the
    // row's load (its materials included) failed.
    int GetBS(CQVBoundingStructure& structure, long& bscId);
    // The walls of all constructions of the type in ID order, evaluated with crXs
    // when bCal.
    void GetBSCodeCWallDataAry(const CQVBSType& type, CQVArray<CQVWallData>& walls, bool bCal,
                               const CQVCrXs& crXs);
    // The same, telling a failed read from a type without constructions: 0 when a
    // query or a row's load failed (the constructions list: walls empty; the
    // compositions or their materials: the walls have no layers and undefined
    // results), 1 otherwise. A construction without a composition row is a wall
    // without layers whose results are undefined (NaN). All in one read snapshot.
    int GetBSCodeCWallDataAryChecked(const CQVBSType& type, CQVArray<CQVWallData>& walls, bool bCal,
                                     const CQVCrXs& crXs);
    // The walls of every type of a category at once, keyed by type ID (each in ID
    // order), with the same results as GetBSCodeCWallDataAryChecked per type.
    int GetBSDLWallDataChecked(int categoryId, std::map<int, CQVArray<CQVWallData>>& walls,
                               bool bCal, const CQVCrXs& crXs);
    // The same reads for the category of the tree, but the walls of each of its types
    // handed to take in the tree's order as soon as they are made (a type without
    // constructions with none), so about one type's walls are held at a time, not the
    // category's. When a read failed nothing is handed over and it gives 0.
    using TreeTypeWalls =
        std::function<void(const tagBSNode& type, const CQVArray<CQVWallData>& walls)>;
    int ForEachTreeTypeWalls(const tagBSNode& category, bool bCal, const CQVCrXs& crXs,
                             const TreeTypeWalls& take);

    // Whether the last build of each tree read everything (false: a query or a row
    // failed and the tree is incomplete). A type without its category is left out of
    // the tree with a message, which is not a failed read.
    bool IsBSNodesRead() const { return m_bBSNodesRead; }
    bool IsTimbNodesRead() const { return m_bTimbNodesRead; }

protected:
    void ReleaseBSNodes(tagBSNode* node);
    void ReleaseTimbNodes(tagTimbNode* node);

private:
    // GetBS, giving whether the query ran.
    bool ReadBS(CQVBoundingStructure& structure, long bscId);
    int MakeBSNodes();
    // Each type's walls of a type or a category, in type ID order; wholeOnly: hand
    // nothing over when a read failed.
    using TypeWalls = std::function<void(int typeId, CQVArray<CQVWallData>& walls)>;
    int ReadWalls(bool byCategory, int id, bool bCal, const CQVCrXs& crXs, bool wholeOnly,
                  const TypeWalls& take);
    int MakeTimbNodes();
    // Runs the cascade of one construction inside the caller's transaction.
    bool DeleteBSCodeRows(int codeId, CString& message);

    tagBSNode* m_pBSRoot = nullptr;
    tagTimbNode* m_pTimbRoot = nullptr;
    bool m_bBSNodesRead = true;
    bool m_bTimbNodesRead = true;
};
