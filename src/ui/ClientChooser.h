#pragma once
// TForm2 "Clients": the running client windows; a click on a line chooses that client.
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace vandrel {

class Bot;
class ErrorBoxes;

class ClientChooser : public QWidget {
  Q_OBJECT
public:
  ClientChooser(Bot& bot, ErrorBoxes& errors, QWidget* owner);

  // Fills listClients again from the windows open now.
  void FillList();
  void listClientsClick();
  void Button1Click() { FillList(); }

  QListWidget* listClients() const { return listClients_; }
  QLabel* accessProblem() const { return accessProblem_; }

private:
  Bot& bot_;
  ErrorBoxes& errors_;
  QListWidget* listClients_;
  QPushButton* Button1_;
  QLabel* Label1_;
  QLabel* accessProblem_;
};

} // namespace vandrel
