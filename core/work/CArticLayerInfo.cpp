/*
 * Keeps a list of layer records, each tying a layer number to a work block, and a tree of numbered
 * items with selection and check marks. A record stores no port or channel itself: it reads and
 * writes them on the block's owner, and looks up voice numbers by key in a channel array set
 * separately. The layer list owns its records and copies them one by one. The tree keeps its nodes
 * in a map, where parents and children refer to each other by item number and 0 means no item; the
 * root must exist before groups, and items hang below those.
 */
#include "work/CArticLayerInfo.h"

#include "work/CArticArrayCh.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkTrk.h"

#include <algorithm>

// ---- CArticLayerInfoData ----------------------------------------------------------------------

CArticLayerInfoData::CArticLayerInfoData(CArticPrefSep* sep, std::uint32_t layerNo, CArticWrkBlk* blk)
    : m_sep(sep), m_layerNo(layerNo), m_blk(blk)
{
}

// The channel array is not assigned: the target keeps the one it had.
CArticLayerInfoData& CArticLayerInfoData::operator=(const CArticLayerInfoData& src)
{
    m_sep = src.m_sep;
    m_layerNo = src.m_layerNo;
    m_blk = src.m_blk;
    return *this;
}

// Only the layer number and block are reset; the m_sep pointer and the channel array stay.
void CArticLayerInfoData::Clear()
{
    m_layerNo = kNoLayer;
    m_blk = nullptr;
}

std::uint32_t CArticLayerInfoData::GetLayerNo() const { return m_layerNo; }
void CArticLayerInfoData::SetLayerNo(std::uint32_t layerNo) { m_layerNo = layerNo; }

int CArticLayerInfoData::GetWrkBlk(CArticWrkBlk** out) const
{
    // Written even when there is no block, so the caller gets null along with the 0.
    if (out) *out = m_blk;
    return m_blk ? 1 : 0;
}

CArticWrkBlk* CArticLayerInfoData::GetWrkBlk() const { return m_blk; }
void CArticLayerInfoData::SetWrkBlk(CArticWrkBlk* blk) { m_blk = blk; }

int CArticLayerInfoData::GetInfo(std::uint32_t* port, std::uint32_t* ch) const
{
    // m_sep is only tested here, not read. On 0 the outputs keep their old values, unlike in
    // GetWrkBlk.
    if (!m_sep || !m_blk || !m_blk->GetOwner()) return 0;
    if (port) *port = m_blk->GetOwner()->GetPort();
    if (ch) *ch = m_blk->GetOwner()->GetCh();
    return 1;
}

// The values go to the block's owner, so other records whose blocks have the same owner see the
// change too.
int CArticLayerInfoData::SetInfo(std::uint32_t port, std::uint32_t ch)
{
    if (!m_sep || !m_blk || !m_blk->GetOwner()) return 0;
    m_blk->GetOwner()->SetPort(port);
    m_blk->GetOwner()->SetCh(ch);
    return 1;
}

int CArticLayerInfoData::GetPort(std::uint32_t* port) const { return GetInfo(port, nullptr); }

int CArticLayerInfoData::SetPort(std::uint32_t port)
{
    if (!m_sep || !m_blk || !m_blk->GetOwner()) return 0;
    m_blk->GetOwner()->SetPort(port);
    return 1;
}

// Unlike the port calls, the channel calls work without m_sep; a block with an owner is enough.
int CArticLayerInfoData::GetCh(std::uint32_t* ch) const
{
    if (!m_blk || !m_blk->GetOwner()) return 0;
    if (ch) *ch = m_blk->GetOwner()->GetCh();
    return 1;
}

int CArticLayerInfoData::SetCh(std::uint32_t ch)
{
    if (!m_blk || !m_blk->GetOwner()) return 0;
    m_blk->GetOwner()->SetCh(ch);
    return 1;
}

void CArticLayerInfoData::SetClientCh(CArticArrayCh* array) { m_array = array; }

// Shared lookup behind the three voice getters: the key is turned into an index, the index into a
// record, and read picks one byte from it. Without an array or a record it returns 0 and leaves
// out untouched.
template <class Read>
int CArticLayerInfoData::Voice(std::uint32_t key, std::uint8_t* out, Read read) const
{
    if (!m_array) return 0;
    const CArrayChInfo* record = m_array->GetOrigiCh(m_array->SearchOrigiCh(key));
    if (!record) return 0;
    if (out) *out = read(*record);
    return 1;
}

int CArticLayerInfoData::GetProNo(std::uint32_t key, std::uint8_t* out) const
{
    return Voice(key, out, [](const CArrayChInfo& r) { return r.GetProNo(); });
}

int CArticLayerInfoData::GetBSelMsb(std::uint32_t key, std::uint8_t* out) const
{
    return Voice(key, out, [](const CArrayChInfo& r) { return r.GetBSelMsb(); });
}

int CArticLayerInfoData::GetBSelLsb(std::uint32_t key, std::uint8_t* out) const
{
    return Voice(key, out, [](const CArrayChInfo& r) { return r.GetBSelLsb(); });
}

// ---- CArticLayerInfo --------------------------------------------------------------------------

CArticLayerInfo::CArticLayerInfo(CArticPrefSep* sep) : m_sep(sep), m_list(std::make_unique<DataList>()) {}

CArticLayerInfo& CArticLayerInfo::operator=(const CArticLayerInfo& src)
{
    // Needed because the copy below deletes the target's records first, which here would be the
    // source's as well.
    if (this == &src) return *this;
    m_sep = src.m_sep;
    // The list is null after DeleteLayerInfoDataList, and the copy would then add nothing.
    if (!m_list) m_list = std::make_unique<DataList>();
    CopyLayerInfoDataList(src.m_list.get());
    return *this;
}

CArticLayerInfo::~CArticLayerInfo() { DeleteLayerInfoDataList(); }

void CArticLayerInfo::ClearLayerInfoDataList()
{
    if (!m_list) return;
    for (CArticLayerInfoData* data : *m_list) delete data;
    m_list->RemoveAll();
}

// Replaces the records with new ones that take this object's m_sep, not the source record's, so
// m_sep must be set before the call. The channel array is not carried over. The list must not be
// this object's own, since it is emptied before it is read.
void CArticLayerInfo::CopyLayerInfoDataList(const DataList* list)
{
    ClearLayerInfoDataList();
    if (!list || !m_list) return;
    for (const CArticLayerInfoData* data : *list) {
        if (!data) continue;
        m_list->AddTail(new CArticLayerInfoData(m_sep, data->GetLayerNo(), data->GetWrkBlk()));
    }
}

// Unlike Clear, this drops the list itself: the count is then 0 and AddTail refuses records until
// an assignment makes a new list.
void CArticLayerInfo::DeleteLayerInfoDataList()
{
    ClearLayerInfoDataList();
    m_list.reset();
}

void CArticLayerInfo::Clear() { ClearLayerInfoDataList(); }

int CArticLayerInfo::GetCount() const { return m_list ? m_list->GetCount() : 0; }

qv::Position CArticLayerInfo::GetPos(int index) const
{
    if (!m_list || index < 0) return nullptr;
    return m_list->FindIndex(index);
}

int CArticLayerInfo::Get(int index, CArticLayerInfoData** out) const
{
    CArticLayerInfoData* data = Get(index);
    if (out) *out = data;
    return data ? 1 : 0;
}

// The position is not moved on, although it is passed by reference.
int CArticLayerInfo::Get(qv::Position& pos, CArticLayerInfoData** out) const
{
    CArticLayerInfoData* data = GetAt(pos);
    if (out) *out = data;
    return data ? 1 : 0;
}

CArticLayerInfoData* CArticLayerInfo::Get(int index) const { return GetAt(GetPos(index)); }

CArticLayerInfoData* CArticLayerInfo::GetAt(qv::Position pos) const
{
    // Asking the list first means a position it does not hold gives null instead of being read.
    if (!m_list || !m_list->Holds(pos)) return nullptr;
    return m_list->GetAt(pos);
}

// The list takes ownership and later deletes the record, so it must come from new and must not be
// added twice.
qv::Position CArticLayerInfo::AddTail(CArticLayerInfoData* data)
{
    if (!m_list || !data) return nullptr;
    return m_list->AddTail(data);
}

// ---- CArticLayerCtrl --------------------------------------------------------------------------

CArticLayerCtrl::Node* CArticLayerCtrl::Find(Item item)
{
    const auto it = m_nodes.find(item);
    return it == m_nodes.end() ? nullptr : &it->second;
}

const CArticLayerCtrl::Node* CArticLayerCtrl::Find(Item item) const
{
    const auto it = m_nodes.find(item);
    return it == m_nodes.end() ? nullptr : &it->second;
}

// Parent 0 makes an item without a parent; any other parent must exist, or 0 is returned and
// nothing is added.
CArticLayerCtrl::Item CArticLayerCtrl::Add(Item parent, const qv::ByteString& text, const void* data)
{
    Node* up = nullptr;
    if (parent && !(up = Find(parent))) return 0;
    const Item item = m_next++;
    // The pointer up was taken before this insertion and is used after it, so m_nodes must be a
    // container that leaves its elements in place when it grows.
    Node& node = m_nodes[item];
    node.text = text;
    node.parent = parent;
    node.data = data;
    if (up) up->children.push_back(item);
    return item;
}

void CArticLayerCtrl::Delete(Item item)
{
    Node* node = Find(item);
    if (!node) return;
    // Works on a copy, because each child's Delete removes that child from this node's own
    // children.
    for (Item child : std::vector<Item>(node->children)) Delete(child);
    if (Node* up = Find(node->parent)) {
        auto& siblings = up->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    }
    if (m_selected == item) m_selected = 0;
    // Comes last, as node points into the map and its parent number is still needed above.
    m_nodes.erase(item);
}

CArticLayerCtrl::Item CArticLayerCtrl::InsertRoot(const qv::ByteString& text)
{
    // A second call returns the existing root and ignores the new text; InsertGroup does the same
    // for its groups.
    if (!m_root) m_root = Add(0, text, nullptr);
    return m_root;
}

CArticLayerCtrl::Item CArticLayerCtrl::InsertGroup(int group, const qv::ByteString& text)
{
    if (group < 0 || group >= kGroupCount || !m_root) return 0;
    Item& slot = m_groups[group];
    if (!slot) slot = Add(m_root, text, nullptr);
    return slot;
}

CArticLayerCtrl::Item CArticLayerCtrl::InsertItem(Item parent, const qv::ByteString& text, const void* data)
{
    // Refused here because Add would take parent 0 as a request for an item without a parent.
    if (!parent) return 0;
    return Add(parent, text, data);
}

CArticLayerCtrl::Item CArticLayerCtrl::InsertHostItem(const qv::ByteString& childText, const qv::ByteString& text,
                                                      const void* hostPos)
{
    // Searches the children of group 1 by text. If two have the same text, the first gets the
    // item.
    for (Item child : GetChildren(m_groups[1]))
        if (GetText(child) == childText) return Add(child, text, hostPos);
    return 0;
}

void CArticLayerCtrl::DeleteGroupItems(int group)
{
    // GetChildren returns a copy, so deleting inside the loop is fine. The group item itself
    // stays.
    for (Item child : GetChildren(GetGroup(group))) Delete(child);
}

void CArticLayerCtrl::DeleteAllItems()
{
    Delete(m_root);
    m_nodes.clear();
    // Delete does not reset the root and group numbers, and without this InsertRoot would return
    // the number of a deleted item.
    m_root = 0;
    for (Item& g : m_groups) g = 0;
    m_selected = 0;
}

// An unknown item leaves the current selection as it was. Selecting also expands the item, and the
// one selected before is not collapsed.
bool CArticLayerCtrl::Select(Item item)
{
    Node* node = Find(item);
    if (!node) return false;
    m_selected = item;
    node->expanded = true;
    return true;
}

bool CArticLayerCtrl::SelectRoot() { return Select(m_root); }
bool CArticLayerCtrl::SelectGroup(int group) { return Select(GetGroup(group)); }

int CArticLayerCtrl::GetSelected(Pair* pair) const
{
    if (!m_selected) return kSelNone;
    if (m_selected == m_root) return kSelRoot;
    // The result counts down from kSelGroup1: group 0 gives kSelGroup1 and group 1 gives
    // kSelGroup1 - 1, so the constants must keep that order.
    for (int g = 0; g < kGroupCount; ++g)
        if (m_selected == m_groups[g]) return kSelGroup1 - g;
    // Only two levels below group 1 are described by a pair. Its second child gives {1, -1}, and
    // that child's third child gives {1, 2}; items elsewhere give kSelNone, and pair is then not
    // written.
    const std::vector<Item> children = GetChildren(m_groups[1]);
    for (std::size_t c = 0; c < children.size(); ++c) {
        if (children[c] == m_selected) {
            if (pair) *pair = {static_cast<int>(c), -1};
            return kSelPair;
        }
        const std::vector<Item> grand = GetChildren(children[c]);
        const auto it = std::find(grand.begin(), grand.end(), m_selected);
        if (it != grand.end()) {
            if (pair) *pair = {static_cast<int>(c), static_cast<int>(it - grand.begin())};
            return kSelPair;
        }
    }
    return kSelNone;
}

// The reverse of GetSelected's pair: {1, -1} gives the second child of group 1 and {1, 2} that
// child's third child. An index past the end gives 0.
CArticLayerCtrl::Item CArticLayerCtrl::ByPair(const Pair& pair) const
{
    const std::vector<Item> children = GetChildren(m_groups[1]);
    if (pair.first < 0 || static_cast<std::size_t>(pair.first) >= children.size()) return 0;
    const Item child = children[static_cast<std::size_t>(pair.first)];
    if (pair.second < 0) return child;
    const std::vector<Item> grand = GetChildren(child);
    return static_cast<std::size_t>(pair.second) < grand.size() ? grand[static_cast<std::size_t>(pair.second)] : 0;
}

bool CArticLayerCtrl::SelectPair(const Pair& pair) { return Select(ByPair(pair)); }

void CArticLayerCtrl::SetCheck(const std::vector<Pair>& pairs)
{
    // Only adds check marks: items not named in pairs keep theirs, and pairs that match no item
    // are skipped.
    for (const Pair& p : pairs) SetCheck(ByPair(p), true);
}

void CArticLayerCtrl::OnCheckChanged(Item item)
{
    if (Node* node = Find(item)) node->image = node->check ? 1 : 0;
}

CArticLayerCtrl::Item CArticLayerCtrl::GetGroup(int group) const
{
    return group >= 0 && group < kGroupCount ? m_groups[group] : 0;
}

bool CArticLayerCtrl::Exists(Item item) const { return Find(item) != nullptr; }

qv::ByteString CArticLayerCtrl::GetText(Item item) const
{
    const Node* node = Find(item);
    return node ? node->text : qv::ByteString();
}

// 0 is returned for the root as well as for an unknown item; Exists tells them apart.
CArticLayerCtrl::Item CArticLayerCtrl::GetParent(Item item) const
{
    const Node* node = Find(item);
    return node ? node->parent : 0;
}

// Returned by value, so callers may delete items while going through the result.
std::vector<CArticLayerCtrl::Item> CArticLayerCtrl::GetChildren(Item item) const
{
    const Node* node = Find(item);
    return node ? node->children : std::vector<Item>();
}

int CArticLayerCtrl::GetImage(Item item) const
{
    const Node* node = Find(item);
    return node ? node->image : 0;
}

bool CArticLayerCtrl::GetCheck(Item item) const
{
    const Node* node = Find(item);
    return node && node->check;
}

void CArticLayerCtrl::SetCheck(Item item, bool check)
{
    if (Node* node = Find(item)) {
        // Set before the call below, which derives the image from it: 1 when checked, 0 when not.
        node->check = check;
        OnCheckChanged(item);
    }
}

// The pointer is handed back as it was given to Add. The tree does not own it, and deleting the
// item leaves what it points to alone.
const void* CArticLayerCtrl::GetData(Item item) const
{
    const Node* node = Find(item);
    return node ? node->data : nullptr;
}

bool CArticLayerCtrl::IsExpanded(Item item) const
{
    const Node* node = Find(item);
    return node && node->expanded;
}
