#pragma once
// The three players' input scripts (docs/input-script.md). Each waits on what it can see; where one
// must wait on another process (a tank out of the way, a respawn, the others done), it waits for a
// cue file that the test leaves once that process's log shows the step.
#include <string>

namespace e2e {

inline std::string Login(const std::string& who, const std::string& name) {
    return "wait-for LoginBtn 60\n"
           "wait-gone LoadingScreenPanel 60\n"  // signing in covers the menu
           "screenshot shots/" + who + "-01-login.png\n"
           "click Username\n"
           "type \"" + name + "\"\n"
           "click LoginBtn\n"
           "wait-for CloseTutorialBtn 20\n"  // the first login opens the tutorial
           "screenshot shots/" + who + "-02-tutorial.png\n"
           "click CloseTutorialBtn\n"
           "wait-for HostBtn 20\n"
           "screenshot shots/" + who + "-03-menu.png\n";
}

// Fires `shots` times, a reload (2.5 s of game time) and some apart.
inline std::string Volley(int shots) {
    std::string s;
    for (int i = 0; i < shots; ++i) s += i == 0 ? "key Space\n" : "wait 3.2\nkey Space\n";
    return s;
}

// The host: a public match of 4; it drives a little out of the spawn point, straight ahead (up), where
// with `fight` the second player's shots will come, and destroyed it respawns; then it looks at the
// scoreboard and ends the match.
inline std::string HostScript(bool fight) {
    const std::string destroyed = fight ? "wait-for RespawnBtn 180\n"
                                          "screenshot shots/ada-06-destroyed.png\n"
                                          "click RespawnBtn\n"
                                          "wait-for ScoreBoardBtn 60\n"  // shown again once the new tank is there
                                          "screenshot shots/ada-07-respawned.png\n"
                                        : "wait-file cues/scores 180\n";
    return Login("ada", "Ada") +
           "wait 1\n"  // the name field's 0.35 s move up passes over the host button
           "click HostBtn\n"
           "click MaxPlayersIF\n"
           "type \"4\"\n"
           "screenshot shots/ada-04-host.png\n"
           "click StartHostBtn\n"
           "wait-for ScoreBoardBtn 60\n"
           "wait-gone LoadingScreenPanel 60\n"
           "hold W 0.25\n"  // a tank's length: no barrier stands that near the spawn point
           "screenshot shots/ada-05-match.png\n" +
           destroyed +
           "click ScoreBoardBtn\n"
           "wait-text \"Bea\" 20\n"
           "screenshot shots/ada-08-scoreboard.png\n"
           "click CloseBtn\n"
           "wait-file cues/quit 180\n"
           "click MenuBtn\n"
           "screenshot shots/ada-09-quit.png\n"
           "click Yes\n"
           "wait-for HostBtn 60\n"
           "screenshot shots/ada-10-menu.png\n"
           "quit\n";
}

// Joins from the server list once the third player has left the spawn point; spawned there, facing
// up, with `fight` it fires straight ahead at the host until the host is destroyed.
inline std::string ListJoinerScript(bool fight) {
    return Login("bea", "Bea") +
           "wait-file cues/cy-clear 180\n"
           "click JoinBtn\n"
           "wait-for ServerInstanceBtn(Clone) 30\n"
           "screenshot shots/bea-04-list.png\n"
           "click ServerInstanceBtn(Clone)\n"
           "wait-for ScoreBoardBtn 60\n"
           "wait-gone LoadingScreenPanel 60\n"
           "wait-for ShieldSprite 60\n"   // its own tank is there, with its spawn protection,
           "wait-gone ShieldSprite 30\n"  // which its own shots would bounce off
           "screenshot shots/bea-05-match.png\n" +
           (fight ? Volley(5) + "screenshot shots/bea-06-fired.png\n" : std::string()) +
           "wait-file cues/scores 180\n"
           "click ScoreBoardBtn\n"
           "wait-text \"Ada\" 20\n"
           "screenshot shots/bea-07-scoreboard.png\n"
           "click CloseBtn\n"
           "wait-for HostBtn 120\n"  // the host ended the match
           "screenshot shots/bea-08-menu.png\n"
           "quit\n";
}

// Joins by the typed code and drives off the spawn point to the right, out of the line of fire.
inline std::string CodeJoinerScript(const std::string& code) {
    return Login("cy", "Cy") +
           "click JoinBtn\n"
           "click ClientServerIF\n"
           "type \"" + code + "\"\n"
           "screenshot shots/cy-04-code.png\n"
           "click JoinCodeBtn\n"
           "wait-for ScoreBoardBtn 60\n"
           "wait-gone LoadingScreenPanel 60\n"
           "hold D 1\n"
           "wait-gone ShieldSprite 30\n"  // its spawn protection over: the next tank may come
           "screenshot shots/cy-05-clear.png\n"
           "wait-file cues/scores 180\n"
           "click ScoreBoardBtn\n"
           "wait-text \"Ada\" 20\n"
           "screenshot shots/cy-06-scoreboard.png\n"
           "click CloseBtn\n"
           "wait-for HostBtn 180\n"
           "screenshot shots/cy-07-menu.png\n"
           "quit\n";
}

}  // namespace e2e
