// A project document named on the command line: read at start, handed to the page once it is ready.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/ui/host_ui.h"

struct CliProject {
  std::string source_path;
  std::string name;      // the file name without ".qui"
  std::string document;  // the bytes as read
};

// Reads the file when it is a project document (extension ".qui" in any case). nullopt for any other
// argument; *error is set when the argument was meant as a project but cannot be used.
std::optional<CliProject> ReadCommandLineProject(const std::string& argument, std::string* error);

// What a delivery changed, kept so that a document the page then refuses can be taken back.
struct CliDelivery {
  std::string name;                       // the name it was copied under
  std::string document;                   // the bytes written
  std::optional<std::string> replaced;    // the document of that name that was there before
  std::vector<std::string> made_folders;  // the folders the copy created, in the order made
  std::string previous_project;           // the project the host had open ("" when none)
  std::string previous_last;              // the last project remembered before
  std::string previous_save_path;         // the open project's standalone save path
};

// Copies the document into the projects folder under its name (asking before replacing a different
// document of that name; "No" keeps it and takes the next free name), makes it the current project
// and hands it to the page. nullopt when nothing was delivered.
std::optional<CliDelivery> DeliverCommandLineProject(const CliProject& project, HostUi& ui);

// The page refused the delivered document (it keeps what it had open): the host goes back to the
// project it had open before, with the server's folder and the remembered last project, and takes its
// copy back: the document it wrote is removed (or the one it replaced put back) while it still holds
// the bytes written, and each folder it made is removed while empty. Nothing that existed before the
// delivery, or was written since, is removed.
void WithdrawCommandLineProject(const CliDelivery& delivery);

// The script that hands the document to the page.
std::string CliProjectScript(const std::string& name, const std::string& document);
