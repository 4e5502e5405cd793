// The board controller: the board's lists and every rule of the board (search and clearing,
// refresh with gravity and column closing, the move test, the hint, the build and the sweep).
// It lives on the game controller's object; the blocks it lists belong to the block pool.
#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "board/Cube.h"
#include "board/CubeComparer.h"
#include "platform/core/Sequence.h"

using CubeList = std::vector<Cube*>;
// Lists that rules hand on and keep (groups, the cleared group) are shared, so a running
// sequence keeps its list even when the field is given a new one.
using CubeListPtr = std::shared_ptr<CubeList>;

class CubeManager : public fw::Component {
public:
    CubeList AllCubeList;
    std::vector<CubeData*> AllCubeDataList;  // the blocks' own records, same order
    std::vector<CubeList> RowCubeList;
    std::vector<CubeList> ColumnCubeList;
    CubeComparer cubeComparer;
    CubeListPtr result = std::make_shared<CubeList>();
    CubeList* sortedResult = nullptr;  // the list sorted last; read only right after the sort
    CubeList searchDone;
    std::vector<std::pair<int, std::vector<CubeListPtr>>> cubeGroupDic;  // sizes in order of first sight
    std::vector<CubeListPtr> cubeGroupList;
    float promptStartTime = 0;
    bool boardPlaced = false;  // the build has put this level's blocks on the lists
    // Work under way whose result a save must already show: a cleared group not yet off the
    // lists, a colour not yet switched.
    CubeListPtr pendingClear;
    fw::Ref<Cube> pendingSwitchCube;
    int pendingSwitchColor = 0;
    CubeListPtr promptCubeList;
    fw::Color cubeColorValueList[5];

    CubeManager();

    // Block model
    void GameStart();
    // Group search and clearing
    fw::Sequence FindNearByCubes(Cube* cube);
    // The block's group in the order the depth-first search reaches it, as `result`.
    CubeListPtr SearchGroup(Cube* cube);
    CubeList FindAroundCubes(const Cube* cube) const;
    void LoopFindNearByCubes(Cube* cube);
    void SortNearByCubes(CubeList& list);
    fw::Sequence Normal(CubeListPtr list);
    fw::Sequence Lightning(CubeListPtr list);
    void CommitClear(const CubeListPtr& list);
    // Refresh, move test and hint
    fw::Sequence ReFreshCubeList(CubeListPtr list);
    bool CheckAvailableCubes(bool useitem3);
    void StartPrompt();
    void StopPrompt();
    // While held (the pause popup is open) the hint neither pulses nor counts down; released, it
    // goes on where it was. Holds nest.
    void HoldPrompt();
    void ReleasePrompt();
    void CubeGroupStatistics();
    // Items (items/)
    void Bomb(Cube* cube);
    fw::Sequence SwitchColor(int color);
    fw::Sequence Random();
    // Build, sweep and reset
    fw::Sequence InitCubeList();
    fw::Sequence ClearCube();
    void Reset();

    // Why a saved board cannot be restored, or empty when it can.
    static std::string ValidateSavedBoard(const std::vector<CubeData>& records);
    // The board's records once what is under way has finished (the group off the board, blocks
    // fallen and columns closed, the colour switched), in board order. Changes nothing.
    std::vector<CubeData> SettledBoard() const;
    // Whether two records of the same colour share an edge.
    static bool HasMove(const std::vector<CubeData>& board);
    // The order in which a clearing sequence destroys `list`: its k-th block scores CalcScore(k).
    static CubeList DestroyOrder(const CubeList& list) { return CubeList(list.rbegin(), list.rend()); }
    static std::vector<int> Colours(const CubeList& list);

protected:
    void Update() override;

private:
    void AddToBoard(Cube* cube);
    void EmptyLists();
    void RestoreBoard(const std::vector<CubeData>& records);
    void GenerateBoard();
    int PickColour();
    void ShufflePass();
    void RemoveFromLists(const CubeList& gone);
    void Fall();
    bool CloseColumns();
    bool AnyArrangementHasAMove() const;
    int RedrawWithProbability(int picked, float p);
    int promptHolds_ = 0;
    double promptHeldAt_ = 0;
    float promptHeldStart_ = 0;  // the timer's start as the hold found it
    CubeListPtr promptHeldPulse_;  // the group that pulsed when the hold began

public:
    // The chance that a pick of colour c is drawn again next to blocks of colours left and below.
    float RedrawProbability(int c, int left, int below) const;
};
