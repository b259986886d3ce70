#pragma once
// A bot for the automation driver that plays the level on screen to the win like a careful player:
// it reads the dealt boxes from the scene, asks the level solver for the shortest line it finds, and
// plays it with real input only: a drag that turns the cabinet until the next box faces the camera,
// then the driver's taps on the model and on the box or board it goes to.
//
//   bot-play      plays the level; prints {"bot":{"level":N,"moves":M,"turns":T,"seconds":S,"won":true}}
//                 and fails the line when a tap is refused or the level is not won at the end
namespace eng {
class Driver;
}

void RegisterLevelBotDriver(eng::Driver& driver);
