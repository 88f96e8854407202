// Layer records: the layers of a part, one entry per layer with its layer number and work
// block, answering the port, channel and voice of the layer; and the tree of layers a window
// would show.
//
// CArticLayerInfoData is one layer; CArticLayerInfo an ordered list of them, owned with its
// entries. The port and channel are those of the work track that owns the layer's block; the
// voice is the song channel array's record of a port x 256 + channel key. Port preferences,
// block and channel array are not owned. CArticLayerCtrl is the tree of layers as data (the
// engine opens no window and the library carries no icons): a root, three groups below it and
// their items, each with text, image index, check state and item data, with a selection and
// expansion. No engine or program code creates any of the three; they are available to whoever
// links the library.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CArticArrayCh;
class CArticPrefSep;
class CArticWrkBlk;

class CArticLayerInfoData : public qv::Object {
    QV_DECLARE_CLASS(CArticLayerInfoData)

public:
    static constexpr std::uint32_t kNoLayer = 0xFFFFFFFFu;

    explicit CArticLayerInfoData(CArticPrefSep* sep = nullptr, std::uint32_t layerNo = kNoLayer,
                                 CArticWrkBlk* blk = nullptr);
    CArticLayerInfoData(const CArticLayerInfoData&) = delete;
    // Takes port preferences, layer number and work block (not the channel array).
    CArticLayerInfoData& operator=(const CArticLayerInfoData& src);
    ~CArticLayerInfoData() override = default;

    // Layer number -1, no work block.
    virtual void Clear();
    virtual std::uint32_t GetLayerNo() const;
    virtual void SetLayerNo(std::uint32_t layerNo);
    // 1 when a work block is set.
    virtual int GetWrkBlk(CArticWrkBlk** out) const;
    virtual CArticWrkBlk* GetWrkBlk() const;
    virtual void SetWrkBlk(CArticWrkBlk* blk);
    // Port and channel of the block's track: 1 done; 0 without port preferences, block or
    // track. GetCh and SetCh do without the port preferences.
    virtual int GetInfo(std::uint32_t* port, std::uint32_t* ch) const;
    virtual int SetInfo(std::uint32_t port, std::uint32_t ch);
    virtual int GetPort(std::uint32_t* port) const;
    virtual int SetPort(std::uint32_t port);
    virtual int GetCh(std::uint32_t* ch) const;
    virtual int SetCh(std::uint32_t ch);
    virtual void SetClientCh(CArticArrayCh* array);
    CArticArrayCh* GetClientCh() const { return m_array; }
    // The voice of key (port x 256 + channel) in the channel array: 1 found; 0 without array or
    // record.
    virtual int GetProNo(std::uint32_t key, std::uint8_t* out) const;
    virtual int GetBSelMsb(std::uint32_t key, std::uint8_t* out) const;
    virtual int GetBSelLsb(std::uint32_t key, std::uint8_t* out) const;
    CArticPrefSep* GetPrefSep() const { return m_sep; }

private:
    template <class Read>
    int Voice(std::uint32_t key, std::uint8_t* out, Read read) const;

    CArticPrefSep* m_sep;
    std::uint32_t m_layerNo;
    CArticWrkBlk* m_blk;
    CArticArrayCh* m_array = nullptr;
};

class CArticLayerInfo : public qv::Object {
    QV_DECLARE_CLASS(CArticLayerInfo)

public:
    using DataList = qv::PtrList<CArticLayerInfoData>;

    explicit CArticLayerInfo(CArticPrefSep* sep = nullptr);
    CArticLayerInfo(const CArticLayerInfo&) = delete;
    // Takes the port preferences and copies the list (new entries of the same layers).
    CArticLayerInfo& operator=(const CArticLayerInfo& src);
    ~CArticLayerInfo() override;

    // Deletes every entry (Clear does the same).
    virtual void ClearLayerInfoDataList();
    // Empties the list, then appends for each entry of list a new one with this object's port
    // preferences and the entry's layer number and block.
    virtual void CopyLayerInfoDataList(const DataList* list);
    // Clears and deletes the list: afterwards there is no list.
    virtual void DeleteLayerInfoDataList();
    virtual void Clear();
    virtual int GetCount() const;
    // Position of a zero-based index; null when there is none.
    virtual qv::Position GetPos(int index) const;
    // 1 with the entry at index or at pos (not advanced); 0 when there is none.
    virtual int Get(int index, CArticLayerInfoData** out) const;
    virtual int Get(qv::Position& pos, CArticLayerInfoData** out) const;
    virtual CArticLayerInfoData* Get(int index) const;
    virtual CArticLayerInfoData* GetAt(qv::Position pos) const;
    // Takes data over: its new position; null without list (data then stays the caller's).
    virtual qv::Position AddTail(CArticLayerInfoData* data);
    const DataList* GetList() const { return m_list.get(); }

private:
    CArticPrefSep* m_sep;
    std::unique_ptr<DataList> m_list;
};

class CArticLayerCtrl : public qv::Object {
    QV_DECLARE_CLASS(CArticLayerCtrl)

public:
    using Item = std::uint32_t;  // 0: no item
    static constexpr int kGroupCount = 3;
    // Images of the resources the icons would come from, by index.
    static constexpr int kIcons[3] = {30216, 30214, 30210};
    // Selection codes: the root, the three groups; an item of the second group is a pair.
    static constexpr int kSelRoot = -1;
    static constexpr int kSelGroup1 = -2;
    static constexpr int kSelGroup2 = -3;
    static constexpr int kSelGroup3 = -4;
    static constexpr int kSelNone = 0;
    static constexpr int kSelPair = 1;
    using Pair = std::pair<int, int>;  // child index, grandchild index (-1: the child itself)

    CArticLayerCtrl() = default;
    CArticLayerCtrl(const CArticLayerCtrl&) = delete;
    CArticLayerCtrl& operator=(const CArticLayerCtrl&) = delete;

    // The root and the groups (0-2) are inserted once; later calls give the existing item. A
    // group needs the root (0 without it).
    virtual Item InsertRoot(const qv::ByteString& text);
    virtual Item InsertGroup(int group, const qv::ByteString& text);
    // A child below parent (an item of the tree), carrying data; 0 for an unknown parent.
    virtual Item InsertItem(Item parent, const qv::ByteString& text, const void* data = nullptr);
    // Below the child of the second group whose text is childText, a new item carrying the host
    // position; 0 when there is no such child.
    virtual Item InsertHostItem(const qv::ByteString& childText, const qv::ByteString& text, const void* hostPos);
    // Deletes the items below a group.
    virtual void DeleteGroupItems(int group);
    // Deletes the root and its subtree and clears the four handles.
    virtual void DeleteAllItems();
    // Selects (and expands) the root or a group; false when it is missing.
    virtual bool SelectRoot();
    virtual bool SelectGroup(int group);
    // The selection: kSelRoot, kSelGroup1..3, or kSelPair with *pair (an item of the second
    // group); kSelNone otherwise.
    virtual int GetSelected(Pair* pair) const;
    // Selects the item of the second group named by pair; false when there is none.
    virtual bool SelectPair(const Pair& pair);
    // Checks the items of the second group named in pairs (the others keep their marks).
    virtual void SetCheck(const std::vector<Pair>& pairs);
    // The check mark of an item changed: its image follows the check state.
    virtual void OnCheckChanged(Item item);

    // Item data as the tree would show it.
    Item GetRoot() const { return m_root; }
    Item GetGroup(int group) const;
    Item GetSelectedItem() const { return m_selected; }
    bool Exists(Item item) const;
    qv::ByteString GetText(Item item) const;
    Item GetParent(Item item) const;
    std::vector<Item> GetChildren(Item item) const;
    int GetImage(Item item) const;
    bool GetCheck(Item item) const;
    void SetCheck(Item item, bool check);
    const void* GetData(Item item) const;
    bool IsExpanded(Item item) const;

private:
    struct Node {
        qv::ByteString text;
        Item parent = 0;
        int image = 0;
        bool check = false;
        bool expanded = false;
        const void* data = nullptr;
        std::vector<Item> children;
    };
    Node* Find(Item item);
    const Node* Find(Item item) const;
    Item Add(Item parent, const qv::ByteString& text, const void* data);
    void Delete(Item item);
    // The item of the second group named by pair; 0 when there is none.
    Item ByPair(const Pair& pair) const;
    bool Select(Item item);

    std::map<Item, Node> m_nodes;
    Item m_next = 1;
    Item m_root = 0;
    Item m_groups[kGroupCount] = {0, 0, 0};
    Item m_selected = 0;
};
