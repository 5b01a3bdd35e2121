// The high-score table screen: after a run the ten places of the run's
// difficulty, otherwise the three tables one page after the other and then
// the course records.
#pragma once

void ShowHighScoreTable(bool show);
void UpdateHighScoreTable(int ms);

// The page shown at `time` on the table screen's clock when it pages through
// the tables: 0-2 the tables, 3 the course records.
int HighScorePageAt(int time);
// The background's y at `time`: it scrolls up 480 pixels in four seconds.
double HighScoreBackgroundY(int time);

// "The Button" on the table screen while no transition runs.
void PressButtonOnHighScoreTable();
