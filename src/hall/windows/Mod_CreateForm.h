// Builders of the hall windows made on first need: the reclaim page, the
// download question and progress box, the last-game question, the recharge
// and exchange notices, and the four border strips of the main window.
//
// Each builds a new window from the layout document, stores its index in the
// window's index variable and hides it; the caller fills and shows it. Every
// call builds anew, so callers build only while the index variable is 0.
#pragma once

void Create_RoomReclaim();     // "回收": button 3 latched, page "1", a fading banner
void Create_LoadDownShow();    // "下载框"
void Create_loadDownQuery();   // "提示框": buttons 1 "下载" and 3
void Create_LastGameQuery();   // "提示框": buttons 1 "是" and 3 "否"
void create_BianKuangLeft();   // "左框", not movable, like the three below
void create_BianKuangTop();    // "上框"
void create_BianKuangRight();  // "右框"
void create_BianKuangBottom(); // "下框"
void create_chongzhi();        // "提示框": button 2 "确定" alone
void create_duihuan();         // "提示框": button 2 "确定" alone
